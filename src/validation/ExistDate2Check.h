// The "existDate2" checks: era dates (era code, year of era, month, day)
// that exist and lie inside their era, and era years inside their era.
#pragma once

#include <cstdint>
#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ExistDate2Check : public CheckItem {
public:
    ExistDate2Check(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestColumns() override;

    [[nodiscard]] MessageNo TestEraYear();
    [[nodiscard]] MessageNo TestEraDate();
    [[nodiscard]] MessageNo TestEraDateWithWesternYear();
    // The era date text of the four cells from the item's column.
    std::string GetDateString() const;

    // Tests of built era texts (GYY and GYYMMDD forms); empty texts pass.
    [[nodiscard]] static MessageNo TestEraYearText(const std::string& text);
    [[nodiscard]] static MessageNo TestDate(const std::string& text);
    [[nodiscard]] static MessageNo TestDateTextWithWesternYear(const std::string& text);

private:
    std::u16string value_;
};

}  // namespace tovrel
