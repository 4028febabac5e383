// The tool's era facts agree with the component's era table, and what a
// clerk types for a Western year or date is read as such.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "EraCalendar.h"
#include "validation/EraTable.h"

namespace tovrel::test {
namespace {

using cli::EraCalendar::Eras;

TEST(EraCalendarTest, TheToolsErasAreTheComponents) {
    ASSERT_EQ(Eras().size(), static_cast<size_t>(EraTable::kRowCount - 1));
    for (const cli::Era& era : Eras()) {
        SCOPED_TRACE(era.latin);
        EXPECT_EQ(EraTable::WesternYear(era.code, 1), era.firstYear);
        char day[16];
        std::snprintf(day, sizeof day, "%04d/%02d/%02d", era.fromYear, era.fromMonth, era.fromDay);
        EXPECT_STREQ(EraTable::Row(era.code).firstDay, day);
    }
}

TEST(EraCalendarTest, WhatClerksTypeForAWesternYearOrDate) {
    struct Case {
        const char* typed;
        int year, month, day;  // 0 0 0: not a Western year or date
    };
    const Case cases[] = {
        {"2025", 2025, 0, 0},        {" 2025 ", 2025, 0, 0},
        {"2025/01/15", 2025, 1, 15}, {"2025/1/5", 2025, 1, 5},
        {"2025-01-15", 2025, 1, 15}, {"2025.1.15", 2025, 1, 15},
        {"20250115", 2025, 1, 15},   {"2025年1月15日", 2025, 1, 15},
        {"1890/01/01", 1890, 1, 1},  {"25", 0, 0, 0},
        {"1889", 0, 0, 0},           {"2025/02/29", 0, 0, 0},
        {"2024/02/29", 2024, 2, 29}, {"2025/13/01", 0, 0, 0},
        {"2025/01/15/1", 0, 0, 0},   {"20251315", 0, 0, 0},
        {"abcd", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto date = cli::EraCalendar::Parse(c.typed);
        ASSERT_EQ(date.has_value(), c.year != 0);
        if (date) {
            EXPECT_EQ((std::vector<int>{date->year, date->month, date->day}),
                      (std::vector<int>{c.year, c.month, c.day}));
        }
    }
}

}  // namespace
}  // namespace tovrel::test
