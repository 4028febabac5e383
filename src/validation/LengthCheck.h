// "length": a value must have an exact number of UTF-16 units (an empty
// value passes) or at most a maximum number.
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

class LengthCheck : public CheckItem {
public:
    LengthCheck(int32_t column, int32_t messageNo, const std::u16string& value,
                const std::u16string& max);
    ~LengthCheck() override;

    int32_t TestCell(const std::string* cell) override;
    int32_t TestValue(const std::u16string* value) override;

    // Leading white space and a sign allowed, stops at the first non-digit,
    // 0 without digits; saturates at the 32-bit bounds.
    static int32_t ParseNumber(const std::u16string& text);

private:
    int32_t Test(size_t units) const;
    int32_t Failure() const;

    std::u16string exactText_;
    std::u16string maxText_;
    int32_t exact_;  // the two texts, parsed once
    int32_t max_;
};

}  // namespace tovrel
