// The "existDate2" checks: era dates (era code, year of era, month, day)
// that exist and lie inside their era, and era years inside their era.
#pragma once

#include <cstdint>
#include <string>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidExistDate2 : public QoCDedValidItem {
public:
    QoCDedValidExistDate2(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidExistDate2() override;

    using QoCDedValidItem::_validate;
    int32_t _validate(const std::string* cell) override;
    int32_t _validates() override;

    int32_t _validatesGYY();
    int32_t _validatesGYYMMDD();
    int32_t _validatesGYYMMDDADCheck();
    // The era date text of the four cells from the item's column.
    std::string GetDateString() const;

    // Tests of built era texts (GYY and GYYMMDD forms); empty texts pass.
    static int32_t _validateGYY(const std::string& text);
    static int32_t _validateDate(const std::string& text);
    static int32_t _validateDateADCheck(const std::string& text);

private:
    std::u16string value_;
};

}  // namespace tovrel
