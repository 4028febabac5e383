// The errors of a run as the tool lists them: each error of the library's
// result (its row, column, code, message, entry text, line and cell value),
// and what the tool adds to each: the column's name, the option of an
// argument and a hint.
//
// Used on the tool's main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <tovrel/tovrel.h>

namespace tovrel::cli {

// What an entry is about, by its row and column (kArgumentRow: an argument).
using tovrel::ErrorScope;

struct ErrorEntry {
    long row = 0;
    long column = 0;
    std::string code;     // UTF-8
    std::string message;  // UTF-8; empty for a code the table does not know
    std::string text;     // the entry as the component wrote it

    long line = 0;                     // the file's line where the record starts
    std::optional<std::string> value;  // the cell's value (UTF-8), when the run gave it

    // Added by the tool (see RunDetails); empty when not known.
    std::string columnName;  // the column's name in the definition
    std::string option;      // the option of an argument error
    std::string hint;        // what the clerk probably did, in the run's language

    ErrorScope Scope() const;
    // Of a record: of one of its cells or of the record as a whole.
    bool InRecord() const { return Scope() == ErrorScope::kCell || Scope() == ErrorScope::kRecord; }
    // The scope as the JSON output names it.
    static const char* ScopeName(ErrorScope scope);
};

class ErrorEntries {
public:
    // The result's errors in its order, with their lines and values.
    static std::vector<ErrorEntry> Of(const Result& result);
    // The entries of one text of entries ("rrrrr-ccc-HCDnnnnE", joined by
    // ","), for an entry the clerk types in: no line, no value. An entry
    // not in that form is kept whole as its code.
    static std::vector<ErrorEntry> Parse(const std::u16string& entries);
};

}  // namespace tovrel::cli
