// The tool's hints (ErrorHints: a file saved as UTF-8, a header row, leading
// zeros dropped, a wrong width, a refused character, a length or range
// missed) for the errors of a session's check, so that the screen says what
// to do in the same words as `check` and the report.
//
// Holds the form's definition facts for one kind and version; not
// thread-safe (used under its session's lock).
#pragma once

#include <string>
#include <vector>

#include "AppEngine.h"
#include "DefinitionColumns.h"
#include "ToolLanguage.h"

namespace tovrel::cli {

class AppHints {
public:
    // The errors that get a hint, the first of a check: hints read the
    // records again, which a check of 100 000 errors must not wait for.
    static constexpr size_t kMaxHinted = 2000;

    AppHints(Language language, std::string definitions);

    // Sets the hint of each error of the check that a hint fits. shiftJis:
    // the text checked.
    void Add(const RunOptions& options, const std::string& shiftJis, AppCheck& check);

private:
    Language language_;
    std::string definitions_;
    std::string columnsOf_;  // the kind and version columns_ are of
    DefinitionColumns columns_;
};

}  // namespace tovrel::cli
