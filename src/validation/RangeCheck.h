// The "range" check: the cell read as a signed 64-bit number lies between
// the two bounds (kept in code page 932).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class RangeCheck : public CheckItem {
public:
    RangeCheck(int32_t column, MessageNo messageNo, const std::u16string& min,
               const std::u16string& max);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;

    // The definition's bounds as written; empty when not given.
    const std::string& MinText() const { return min_; }
    const std::string& MaxText() const { return max_; }

private:
    [[nodiscard]] MessageNo RangeTest(const std::string& cell);

    std::string min_;
    std::string max_;
    std::optional<int64_t> lo_;
    std::optional<int64_t> hi_;
    std::u16string wide_;  // the cell as UTF-16, reused from record to record
};

}  // namespace tovrel
