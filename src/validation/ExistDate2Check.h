// The "existDate2" checks: era dates (era code, year of era, month, day)
// that exist and lie inside their era, and era years inside their era.
#pragma once

#include <cstdint>
#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

class ExistDate2Check : public CheckItem {
public:
    ExistDate2Check(int32_t column, int32_t messageNo, const std::u16string& value);
    ~ExistDate2Check() override;

    int32_t TestCell(const std::string* cell) override;
    int32_t TestColumns() override;

    int32_t TestEraYear();
    int32_t TestEraDate();
    int32_t TestEraDateWithWesternYear();
    // The era date text of the four cells from the item's column.
    std::string GetDateString() const;

    // Tests of built era texts (GYY and GYYMMDD forms); empty texts pass.
    static int32_t TestEraYearText(const std::string& text);
    static int32_t TestDate(const std::string& text);
    static int32_t TestDateTextWithWesternYear(const std::string& text);

private:
    std::u16string value_;
};

}  // namespace tovrel
