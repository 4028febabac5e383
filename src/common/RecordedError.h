// One entry of the error collector: where an error was found and which.
#pragma once

#include <cstdint>

namespace tovrel {

// One recorded error: 1-based record (0 whole file or run, 99999 an argument),
// 1-based column (or the argument's number, 0 none) and message number.
// A value: any thread may copy it.
struct RecordedError {
    static constexpr int32_t kArgumentRow = 99999;  // the row of an argument's error

    // What an error is about, by its row and column.
    enum class Scope {
        kCell,      // one cell of a record
        kRecord,    // a whole record (column 0)
        kFile,      // the whole file or the run (row 0)
        kArgument,  // an argument of the call (row kArgumentRow)
    };

    int32_t row = 0;
    int32_t column = 0;
    int32_t messageNo = 0;

    Scope ScopeOf() const {
        if (row == kArgumentRow)
            return Scope::kArgument;
        if (row == 0)
            return Scope::kFile;
        return column == 0 ? Scope::kRecord : Scope::kCell;
    }

    friend bool operator==(const RecordedError&, const RecordedError&) = default;
};

}  // namespace tovrel
