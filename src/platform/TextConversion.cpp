/*
 * Parses cell texts into integers and day serials without locale or exceptions for bad input: both
 * conversions strip outer blanks, walk the text once and return nothing unless all of it is used.
 * Dates are checked against the calendar first and then turned into a difference of two day
 * counts.
 */
#include "platform/TextConversion.h"

#include <limits>

namespace tovrel {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The text without the blanks around it.
std::u16string_view StripBlanks(const std::u16string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    // The view points into text, which must outlive it.
    return std::u16string_view(text).substr(begin, end - begin);
}

// Reads a run of at most maxDigits digits at text[pos]; nothing when there
// is none or the run is longer.
std::optional<int> ReadNumber(std::u16string_view text, size_t& pos, size_t maxDigits,
                              size_t& digits) {
    int value = 0;
    digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // The limit also keeps value within an int: the callers allow at most 4 digits.
        if (++digits > maxDigits)
            return std::nullopt;
        value = value * 10 + (text[pos] - u'0');
        ++pos;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the date, proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count with the previous year, so that a leap day is the last day of the
    // shifted year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March: 1 March gives 0 and 29 February gives 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the shifted year is 1969: era 4, yoe 369, doy 306 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// A year of one or two digits is taken as OLE Automation takes it:
// 00-29 as 2000-2029, 30-99 as 1930-1999.
int FullYear(int year, size_t digits) {
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

bool IsDateSeparator(char16_t c) {
    return c == u'-' || c == u'/';
}

}  // namespace

std::optional<int64_t> TextToInt64(const std::u16string& text) {
    const std::u16string_view s = StripBlanks(text);
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        negative = s[pos] == u'-';
        ++pos;
    }
    if (pos == s.size())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest value fits.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; pos < s.size(); ++pos) {
        if (!IsDigit(s[pos]))
            return std::nullopt;
        const int digit = s[pos] - u'0';
        // Tests before multiplying, as signed overflow is undefined. At -922337203685477580 a
        // digit 8 still fits and gives the minimum, while a 9 is refused.
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 is accepted only with a
        // minus sign.
        if (value == kMin)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<DaySerial> TextToDate(const std::u16string& text) {
    const std::u16string_view s = StripBlanks(text);
    size_t pos = 0;
    size_t yearDigits = 0;
    size_t digits = 0;
    const std::optional<int> year = ReadNumber(s, pos, 4, yearDigits);
    if (!year || pos >= s.size() || !IsDateSeparator(s[pos]))
        return std::nullopt;
    ++pos;
    const std::optional<int> month = ReadNumber(s, pos, 2, digits);
    // Each separator is checked by itself, so 2024-1/5 is accepted.
    if (!month || pos >= s.size() || !IsDateSeparator(s[pos]))
        return std::nullopt;
    ++pos;
    const std::optional<int> day = ReadNumber(s, pos, 2, digits);
    if (!day || pos != s.size())
        return std::nullopt;

    // The digits typed decide, not the value: 29 becomes 2029 and 30 becomes 1930, but 0029 stays
    // 29 and is refused below.
    const int y = FullYear(*year, yearDigits);
    if (y < 100 || y > 9999)
        return std::nullopt;  // the range of OLE dates
    if (*month < 1 || *month > 12)
        return std::nullopt;
    if (*day < 1 || *day > DaysInMonth(y, *month))
        return std::nullopt;
    // Counting from 1899-12-30 makes 1900-01-01 serial 2; earlier dates are negative.
    const int64_t days = DaysFromCivil(y, *month, *day) - DaysFromCivil(1899, 12, 30);
    return static_cast<DaySerial>(days);
}

}  // namespace tovrel
