/*
 * Checks the strict parsing of UTF-16 text into 64-bit integers and day serials, where text that
 * does not qualify gives an empty optional. The two table tests compare text with expected result
 * and print a failing text through Show, which escapes non-ASCII units. The last test checks that
 * serials can be compared in place of dates.
 */
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

// Blanks around the number and leading zeros are accepted, blanks inside it are not. The two
// 64-bit limits parse, and a value one further out is refused, not wrapped. The lower limit has no
// positive counterpart in int64_t, so it cannot be built by negating one.
TEST(TextConversionTest, TextToInt64) {
    struct Case {
        std::u16string text;
        std::optional<int64_t> value;
    } cases[] = {
        {u"0", 0},
        {u"007", 7},
        {u"+5", 5},
        {u"-999999999999999", -999999999999999},
        {u"1000000000000000", 1000000000000000},
        {u" 12\t", 12},
        {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN},
        {u"9223372036854775808", std::nullopt},
        {u"-9223372036854775809", std::nullopt},
        {u"99999999999999999999999", std::nullopt},
        {u"", std::nullopt},
        {u"  ", std::nullopt},
        {u"-", std::nullopt},
        {u"abc", std::nullopt},
        {u"1 2", std::nullopt},
        {u"12a", std::nullopt},
        {u"--1", std::nullopt},
        {u"1.0", std::nullopt},
        {u"\uFF11", std::nullopt},  // full-width digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt64(c.text), c.value) << Show(c.text);
}

// Day 0 is 1899-12-30, so 1900-01-01 is 2. 1900 and 2100 are no leap years, being divisible by 100
// but not by 400, while 2000 is one.
TEST(TextConversionTest, TextToDate) {
    struct Case {
        std::u16string text;
        std::optional<DaySerial> value;
    } cases[] = {
        {u"1899-12-30", 0.0},           {u"1899-12-29", -1.0},
        {u"1900-01-01", 2.0},           {u"2023-04-01", 45017.0},
        {u"2023/4/1", 45017.0},         {u"2000-02-29", 36585.0},
        {u"23-04-01", 45017.0},  // two-digit year: 00-29 are 2000-2029
        {u"99-12-31", 36525.0},  // 30-99 are 1930-1999
        {u"2100-02-29", std::nullopt},  {u"1900-02-29", std::nullopt},
        {u"2023-02-29", std::nullopt},  {u"2024-02-29", 45351.0},
        {u"2023-04-31", std::nullopt},  {u"2023-00-01", std::nullopt},
        {u"2023-13-01", std::nullopt},  {u"2023-01-00", std::nullopt},
        {u"2023--01", std::nullopt},    {u"2021--", std::nullopt},
        {u"--", std::nullopt},          {u"-04-01", std::nullopt},
        {u"2023-04", std::nullopt},     {u"2023-04-01x", std::nullopt},
        {u"2023-4a-01", std::nullopt},  {u"20233-04-01", std::nullopt},
        {u"2023-004-01", std::nullopt}, {u"", std::nullopt},
        {u"0099-01-01", std::nullopt},  // before the first OLE date year
        {u"9999-12-31", 2958465.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToDate(c.text), c.value) << Show(c.text);
}

TEST(TextConversionTest, DatesOrderAsTheCalendar) {
    // Compares 45017 with 45047; both texts must parse, as the optionals are dereferenced
    // directly.
    EXPECT_LT(*TextToDate(u"2023-04-01"), *TextToDate(u"2023-05-01"));
    EXPECT_LT(*TextToDate(u"2023-12-01"), *TextToDate(u"2024-01-01"));
}

}  // namespace
}  // namespace tovrel
