/*
 * Recognises Western years and dates in typed text and converts them to years of an era. Parse
 * settles the shape of the text first and then checks range and calendar; EraYearsOf takes its
 * result and searches the era table from the newest era back. Both depend on the table being in
 * order of time: its first entry gives the lower limit, and the backward search stops at the first
 * era that fits.
 */
#include "EraCalendar.h"

#include <cstdlib>

namespace tovrel::cli {

namespace {

// The first day of 明治 that the component accepts is 1890/01/01 (明治 23),
// not the era's own: earlier dates are refused by its checks.
const std::vector<Era> kEras = {
    {1, "明治", "Meiji", 1868, 1890, 1, 1},   {2, "大正", "Taisho", 1912, 1912, 7, 30},
    {3, "昭和", "Showa", 1926, 1926, 12, 25}, {4, "平成", "Heisei", 1989, 1989, 1, 8},
    {5, "令和", "Reiwa", 2019, 2019, 5, 1},
};

// The last year a Western year of four digits can take.
constexpr int kLastYear = 9999;

// Takes ASCII digits only and refuses empty text, so a sign, a blank or a full-width digit does
// not reach Number.
bool Digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The callers pass at most four digits, so the narrowing to int cannot overflow.
int Number(const std::string& digits) {
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool OnCalendar(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first because it indexes the table below.
    if (month < 1 || month > 12 || day < 1)
        return false;
    return day <= kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "2025/01/15" and its kin: three runs of digits around two separators.
std::optional<WesternDate> SplitDate(const std::string& text) {
    // The same separator must occur exactly twice, so "2025/01-15" matches none of the three.
    for (const char* separators : {"/", "-", "."}) {
        const size_t first = text.find(separators);
        const size_t second = first == std::string::npos ? first : text.find(separators, first + 1);
        if (second == std::string::npos || text.find(separators, second + 1) != std::string::npos)
            continue;
        const std::string y = text.substr(0, first);
        const std::string m = text.substr(first + 1, second - first - 1);
        const std::string d = text.substr(second + 1);
        if (y.size() == 4 && Digits(y) && Digits(m) && Digits(d) && m.size() <= 2 && d.size() <= 2)
            return WesternDate{Number(y), Number(m), Number(d)};
    }
    // 2025年1月15日
    const size_t year = text.find("年");
    const size_t month = text.find("月");
    const size_t day = text.find("日");
    // 年, 月 and 日 take three bytes each in UTF-8, hence the steps of 3. In "2025年1月15日" they start
    // at bytes 4, 8 and 13 of 16, and 日 has to end the text.
    if (year == 4 && month != std::string::npos && day == text.size() - 3 && month > year) {
        const std::string m = text.substr(year + 3, month - year - 3);
        const std::string d = text.substr(month + 3, day - month - 3);
        if (Digits(text.substr(0, 4)) && Digits(m) && Digits(d) && m.size() <= 2 && d.size() <= 2)
            return WesternDate{Number(text.substr(0, 4)), Number(m), Number(d)};
    }
    return std::nullopt;
}

// Strict: an era's first day already belongs to it. 2019/4/30 is before 令和, 2019/5/1 is not.
bool Before(const WesternDate& date, const Era& era) {
    if (date.year != era.fromYear)
        return date.year < era.fromYear;
    if (date.month != era.fromMonth)
        return date.month < era.fromMonth;
    return date.day < era.fromDay;
}

}  // namespace

const std::vector<Era>& EraCalendar::Eras() {
    return kEras;
}

std::optional<WesternDate> EraCalendar::Parse(const std::string& utf8) {
    const std::string text = Trimmed(utf8);
    std::optional<WesternDate> date;
    // Month and day 0 mark a year alone, which is what IsDate looks at.
    if (text.size() == 4 && Digits(text))
        date = WesternDate{Number(text), 0, 0};
    else if (text.size() == 8 && Digits(text))
        date = WesternDate{Number(text.substr(0, 4)), Number(text.substr(4, 2)),
                           Number(text.substr(6, 2))};
    else
        date = SplitDate(text);
    // The limit is the first accepted year, 1890, not 1868, the year 1 of 明治.
    if (!date || date->year < kEras.front().fromYear || date->year > kLastYear)
        return std::nullopt;
    if (date->IsDate() &&
        (!OnCalendar(date->year, date->month, date->day) || Before(*date, kEras.front())))
        return std::nullopt;
    return date;
}

std::vector<EraYear> EraCalendar::EraYearsOf(const WesternDate& date) {
    std::vector<EraYear> years;
    for (auto era = kEras.rbegin(); era != kEras.rend(); ++era) {
        const bool started = date.IsDate() ? !Before(date, *era) : date.year >= era->fromYear;
        if (!started)
            continue;
        // 2025 gives 2025 - 2019 + 1 = 7. Inserting at the front puts the earlier era first
        // although the search runs backwards: 2019 alone finds 令和1, goes on to 平成31 and stops
        // there. The pointer stays valid because the table is constant.
        years.insert(years.begin(), EraYear{&*era, date.year - era->firstYear + 1});
        // A year alone that began in the era before also has that era's year.
        if (date.IsDate() || date.year != era->fromYear || era == kEras.rend() - 1)
            break;
    }
    return years;
}

}  // namespace tovrel::cli
