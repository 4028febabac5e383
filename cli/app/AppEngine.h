// The component as the app uses it: one place that turns the library's
// results into what the app's sessions need (records with their bytes,
// errors with their lines and values, the form's column names), so that
// the rest of the app depends on these few calls only.
//
// An AppEngine holds only its definitions folder; any thread may use one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovrel/tovrel.h>

namespace tovrel::cli {

// A record of a CSV text as a run splits it, unchecked.
struct AppRecord {
    int32_t number = 0;   // 1-based, as errors number records
    int32_t line = 0;     // the 1-based line on which it starts
    uint64_t offset = 0;  // its bytes in the text, without its line end
    uint64_t length = 0;
    std::vector<std::string> cells;  // UTF-8
};

struct AppSplit {
    std::vector<AppRecord> records;
    bool overLimit = false;  // more records than a run reads
};

struct AppError {
    int32_t row = 0;     // the record number; 0 the file; kArgumentRow an argument
    int32_t column = 0;  // 1-based; 0 the whole record
    int32_t line = 0;    // the file's line of the record; 0 for file and argument errors
    std::string code;
    std::string message;
    std::string columnName;
    tovrel::ErrorScope scope = tovrel::ErrorScope::kCell;
    std::optional<std::string> value;  // a cell error's value (UTF-8)
    std::string hint;                  // what to do, in the tool's words (AppHints)
};

struct AppCheck {
    Outcome outcome = Outcome::kSucceeded;
    std::vector<AppError> errors;
    int64_t errorsFound = 0;  // every error found, also beyond the list's cap
    bool truncated = false;
    int32_t recordsRead = 0;
    int32_t recordsChecked = 0;
    // The records with an error of a record or a cell, with all their cells
    // (for the hints).
    std::vector<Record> errorRecords;

    // Free of errors: every record was checked and none has an error.
    bool Clean() const {
        return outcome == Outcome::kSucceeded && recordsChecked == recordsRead && errors.empty();
    }
};

struct AppColumn {
    int32_t number = 0;
    std::string name;
};

// What code page 932 makes of a UTF-8 text; refused names the first
// character it cannot hold.
struct AppShiftJis {
    std::string bytes;
    bool ok = false;
    char32_t refused = 0;
    size_t refusedAt = 0;  // the byte offset of the refused character in the UTF-8 text
};

class AppEngine {
public:
    // The largest CSV text a run reads, in bytes.
    static constexpr uint64_t kMaxCsvBytes = tovrel::kMaxCsvBytes;

    explicit AppEngine(std::filesystem::path definitions);

    const std::filesystem::path& Definitions() const { return definitions_; }

    // Checks Shift_JIS text exactly as a check of a file of these bytes.
    AppCheck Check(std::string_view shiftJis, const RunOptions& options) const;
    // Converts a CSV file into the folder (see Engine::ConvertFile).
    Result Convert(const std::filesystem::path& csv, const RunOptions& options,
                   const std::filesystem::path& folder) const;
    // The form's columns with their names; none when the definition cannot
    // be read.
    std::vector<AppColumn> Columns(const RunOptions& options) const;
    // The versions of the kind's form in the definitions folder, sorted.
    std::vector<std::string> Versions(const std::string& kind) const;

    // The records as a run splits them, at most kMaxRecords: the bytes of
    // any beyond stay after the last one.
    static AppSplit Split(std::string_view text, TextEncoding encoding);
    static AppShiftJis ToShiftJis(std::string_view utf8);
    static std::optional<std::string> FromShiftJis(std::string_view bytes);
    // Writes through a temporary file in the same folder renamed over the
    // target; on failure the target is as it was and the reason is returned.
    static std::optional<std::string> WriteAtomically(const std::filesystem::path& target,
                                                      std::string_view bytes, bool replaceExisting);

private:
    std::filesystem::path definitions_;
    Engine engine_;
};

}  // namespace tovrel::cli
