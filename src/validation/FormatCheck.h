// "format": a named format of a CSV cell; "checkDigits" is the check digit
// of a 13-digit corporate number.
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class FormatCheck : public CheckItem {
public:
    static constexpr size_t kCorporateNumberLength = 13;

    FormatCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;

    // The check digit (first byte) against the weighted sum of the twelve
    // bytes after it.
    [[nodiscard]] static MessageNo CheckCorporateNumberDigit(const std::string* cell);

private:
    std::u16string formatName_;
};

}  // namespace tovrel
