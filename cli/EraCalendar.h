// The era calendar as the tool's hints need it: the component's era codes
// with their names and first days, and what a Western year or date a
// clerk typed is in era form. The one home of these facts on the tool's
// side (the component's own table is tested to agree with it).
//
// Constant data and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovrel::cli {

struct Era {
    int code;           // the era code the CSV columns take
    const char* name;   // UTF-8
    const char* latin;  // the name in Latin letters, for English texts
    int firstYear;      // the Western year of the era's year 1
    int fromYear;       // the era's first day the component accepts
    int fromMonth;
    int fromDay;
};

// A Western year, or a date when month and day are not 0.
struct WesternDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool IsDate() const { return month != 0; }
};

// An era year: the era and the year of era.
struct EraYear {
    const Era* era = nullptr;
    int year = 0;
};

namespace EraCalendar {

// The eras in code order (明治 1 to 令和 5).
const std::vector<Era>& Eras();

// What a clerk types for a Western year or date: "2025", "2025/01/15",
// "2025-1-15", "2025.01.15", "20250115", "2025年1月15日"; blanks around it
// are ignored. Nothing for any other text, for a year before the first
// era day the component accepts (1890) or after 9999, and for a date not
// on the calendar.
std::optional<WesternDate> Parse(const std::string& utf8);

// The era years of a date: one; of a year alone, one or, for a year in
// which an era ended, two (平成31 and 令和1 for 2019), first the earlier.
std::vector<EraYear> EraYearsOf(const WesternDate& date);

}  // namespace EraCalendar

}  // namespace tovrel::cli
