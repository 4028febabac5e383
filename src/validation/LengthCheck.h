// "length": a value must have an exact number of UTF-16 units (an empty
// value passes) or at most a maximum number.
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class LengthCheck : public CheckItem {
public:
    LengthCheck(int32_t column, MessageNo messageNo, const std::u16string& value,
                const std::u16string& max);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;

    // Leading white space and a sign allowed, stops at the first non-digit,
    // 0 without digits; saturates at the 32-bit bounds.
    static int32_t ParseNumber(const std::u16string& text);

    // The definition's texts: the exact length ("value") and the longest
    // ("max"); empty when not given.
    const std::u16string& ExactText() const { return exactText_; }
    const std::u16string& MaxText() const { return maxText_; }

private:
    [[nodiscard]] MessageNo Test(size_t units) const;
    [[nodiscard]] MessageNo Failure() const;

    std::u16string exactText_;
    std::u16string maxText_;
    int32_t exact_;  // the two texts, parsed once
    int32_t max_;
};

}  // namespace tovrel
