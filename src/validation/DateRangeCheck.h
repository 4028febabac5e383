// The "dateRange" checks: a period given by year/month cells ("LT"), and the
// ordering of month ("MM") or month/day ("MMDD") pairs over several columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/TextConversion.h"
#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class DateRangeCheck : public CheckItem {
public:
    DateRangeCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestColumns() override;

    [[nodiscard]] MessageNo TestMonthRange();
    [[nodiscard]] MessageNo TestMonthDayRange();

private:
    // The first day of the month named by a year cell and a month cell.
    std::optional<DaySerial> FirstOfMonth(const std::string& year, const std::string& month);

    std::u16string value_;
    // Scratch texts reused from record to record.
    std::string text_;
    std::u16string wide_;
};

}  // namespace tovrel
