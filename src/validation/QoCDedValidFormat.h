// "format": a named format of a CSV cell; "checkDigits" is the check digit
// of a 13-digit corporate number.
#pragma once

#include <string>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidFormat : public QoCDedValidItem {
public:
    static constexpr size_t kCorporateNumberLength = 13;

    QoCDedValidFormat(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidFormat() override;

    using QoCDedValidItem::_validate;
    int32_t _validate(const std::string* cell) override;

    // The check digit (first byte) against the weighted sum of the twelve
    // bytes after it.
    static int32_t CheckDijit_Hojin(const std::string* cell);

private:
    std::u16string formatName_;
};

}  // namespace tovrel
