// The validation's conversions of cell texts to numbers and dates, with the
// results the component has always given. Pure functions: any thread may
// call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrel {

// A date as the number of days since 1899-12-30 (the day 0 of the date
// serials that TextToDate gives); later dates are larger.
using DaySerial = double;

// Text to signed 64-bit integer: optional blanks around the number, an
// optional sign, decimal digits (leading zeros allowed). Fails on a text
// without digits, on any other character and outside the signed 64-bit range.
std::optional<int64_t> TextToInt64(const std::u16string& text);

// Text to a date serial (days since 1899-12-30). Accepts at least a year of
// one to four digits, a month and a day, separated by "-" or "/", and checks
// the Gregorian calendar (month 1 to 12, day within the month, leap years).
// Fails on empty parts, non-digits, month 0 or 13, a day out of the month.
std::optional<DaySerial> TextToDate(const std::u16string& text);

}  // namespace tovrel
