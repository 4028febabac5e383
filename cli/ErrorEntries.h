// The entries of a detail error text ("rrrrr-ccc-HCDnnnnE", joined by ",")
// with the message of each code, and what the tool adds to each: where in
// the file it is, the cell's value, the column's name and a hint.
//
// Used on the tool's main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovrel::cli {

// The row of an error of an argument of the interface operation.
inline constexpr long kArgumentRow = 99999;

// What an entry is about, by its row and column.
enum class ErrorScope { kCell, kRecord, kFile, kArgument };

struct ErrorEntry {
    long row = 0;
    long column = 0;
    std::string code;     // UTF-8
    std::string message;  // UTF-8; empty for a code the table does not know
    std::string text;     // the entry as the component wrote it

    // Added by the tool (see RunDetails); empty or 0 when not known.
    long line = 0;                     // the file's line where the record starts
    std::optional<std::string> value;  // the cell's value (UTF-8), when read
    std::string columnName;            // the column's name in the definition
    std::string option;                // the option of an argument error
    std::string hint;                  // what the clerk probably did, in the run's language

    ErrorScope Scope() const;
    // Of a record: of one of its cells or of the record as a whole.
    bool InRecord() const { return Scope() == ErrorScope::kCell || Scope() == ErrorScope::kRecord; }
    // The scope as the JSON output names it.
    static const char* ScopeName(ErrorScope scope);
};

class ErrorEntries {
public:
    static std::vector<ErrorEntry> Parse(const std::u16string& detail);
};

}  // namespace tovrel::cli
