// One entry of the error collector: where an error was found and which.
#pragma once

#include <cstdint>

namespace tovrel {

// One recorded error: 1-based record (0 whole file or run, 99999 an argument),
// 1-based column (or the argument's number, 0 none) and message number.
// A value: any thread may copy it.
struct RecordedError {
    static constexpr int32_t kArgumentRow = 99999;  // the row of an argument's error

    int32_t row = 0;
    int32_t column = 0;
    int32_t messageNo = 0;

    friend bool operator==(const RecordedError&, const RecordedError&) = default;
};

}  // namespace tovrel
