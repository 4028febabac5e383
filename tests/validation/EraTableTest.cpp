/*
 * Checks the era table and the number reading beneath it. Cells are read as atoi would read them,
 * the number selects an era row, and the row supplies the name and first year from which texts and
 * western years are built. Codes outside 1 to 5 lead to an empty row, so the text builders drop
 * the name, whereas the conversion to a western year throws.
 */
#include "validation/EraTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "validation/CellNumber.h"

namespace tovrel {
namespace {

using test::ToSjis;

// Row 0 is the empty row, and the other names are two characters of two bytes each, hence the
// length of 4. The names array has to keep one entry for each code below kRowCount.
TEST(EraTableTest, NamesAreTheCodePage932FormsOfTheEras) {
    const char* names[] = {"", "明治", "大正", "昭和", "平成", "令和"};
    for (int code = 0; code < EraTable::kRowCount; ++code) {
        EXPECT_EQ(EraTable::Row(code).name, ToSjis(names[code])) << code;
        EXPECT_EQ(std::string(EraTable::Row(code).name).size(), code == 0 ? 0u : 4u);
    }
}

// The cell is read up to its first non-digit, so "4a" still selects era 4. "99999999999" is
// clamped to the largest int, which is outside the range and gives the empty row.
TEST(EraTableTest, CellsOutsideOneToFiveSelectTheEmptyRow) {
    const struct {
        const char* cell;
        const char* name;
    } cases[] = {{"4", "平成"}, {" 4", "平成"}, {"4a", "平成"},     {"+5", "令和"},
                 {"1", "明治"}, {"0", ""},      {"6", ""},          {"", ""},
                 {"a", ""},     {"-1", ""},     {"99999999999", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(EraTable::RowOfCell(c.cell).name, ToSjis(c.name)) << c.cell;
    }
    EXPECT_STREQ(EraTable::Row(6).firstDay, "");
}

// The result is the era code, with 0 for a text that holds no era name.
TEST(EraTableTest, FindEraSearchesTheNamesAnywhereInTheText) {
    EXPECT_EQ(EraTable::FindEra(ToSjis("平成05")), 4);
    EXPECT_EQ(EraTable::FindEra(ToSjis("x令和")), 5);
    EXPECT_EQ(EraTable::FindEra(ToSjis("明治01/01/01")), 1);
    EXPECT_EQ(EraTable::FindEra("05"), 0);
    EXPECT_EQ(EraTable::FindEra(""), 0);
}

// Year 1 is the era's first year, so the result is first year + year - 1: era 4 starts in 1989 and
// its year 31 is 1989 + 31 - 1 = 2019. Two eras share the year of a change, as 3/64 and 4/1 do.
TEST(EraTableTest, WesternYearOfEraYears) {
    const struct {
        int era, year, western;
    } cases[] = {{1, 1, 1868},  {1, 23, 1890}, {1, 45, 1912}, {2, 1, 1912}, {3, 1, 1926},
                 {3, 64, 1989}, {4, 1, 1989},  {4, 31, 2019}, {5, 1, 2019}, {5, 7981, 9999}};
    for (const auto& c : cases) {
        EXPECT_EQ(EraTable::WesternYear(c.era, c.year), c.western) << c.era << "/" << c.year;
    }
}

// Numbers are padded to two digits but never cut. An empty part becomes 00 as long as an era name
// or another part is present; with nothing to show, the whole text is empty. An unknown era with
// an empty year therefore gives "", while era 4 with an empty year gives its name and 00.
TEST(EraTableTest, BuiltTexts) {
    EXPECT_EQ(EraTable::GYYText("4", "5"), ToSjis("平成05"));
    EXPECT_EQ(EraTable::GYYText("4", "123"), ToSjis("平成123"));
    EXPECT_EQ(EraTable::GYYText("4", ""), ToSjis("平成00"));
    EXPECT_EQ(EraTable::GYYText("6", "5"), "05");
    EXPECT_EQ(EraTable::GYYText("", "3"), "03");
    EXPECT_EQ(EraTable::GYYText("", ""), "");
    EXPECT_EQ(EraTable::GYYText("7", ""), "");

    EXPECT_EQ(EraTable::GYYMMDDText("5", "2", "3", "4"), ToSjis("令和02/03/04"));
    EXPECT_EQ(EraTable::GYYMMDDText("5", "", "", ""), ToSjis("令和00/00/00"));
    EXPECT_EQ(EraTable::GYYMMDDText("", "", "4", ""), "00/04/00");
    EXPECT_EQ(EraTable::GYYMMDDText("", "", "", ""), "");
    // Numbers that do not fit an int are clamped, never overflowed.
    EXPECT_EQ(EraTable::GYYMMDDText("1", "99999999999", "-99999999999", "x"),
              ToSjis("明治2147483647/-2147483648/00"));

    EXPECT_EQ(EraTable::MMDDText("4", "1"), "04/01");
    EXPECT_EQ(EraTable::MMDDText("4", ""), "04/00");
    EXPECT_EQ(EraTable::MMDDText("", ""), "");
}

// Two empty cells convert to an empty text, but an empty era with a year throws. The year
// "99999999999" must end at the largest int, because adding the era's first year to an already
// clamped number would overflow.
TEST(EraTableTest, ConvGYYToYYYY) {
    const struct {
        const char* era;
        const char* year;
        const char* western;
    } cases[] = {{"4", "5", "1993"}, {"1", "1", "1868"},   {"5", "1", "2019"},
                 {"", "", ""},       {"3", "064", "1989"}, {"5", "99999999999", "2147483647"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EraTable::ConvGYYToYYYY(c.era, c.year, "test"), c.western)
            << c.era << "/" << c.year;
    }
    // Unknown era (with a year), and year of era 0.
    const struct {
        const char* era;
        const char* year;
    } failures[] = {{"7", "3"}, {"0", "5"}, {"", "5"}, {"4", "0"}, {"4", ""}, {"4", "x"}};
    for (const auto& c : failures) {
        EXPECT_THROW(EraTable::ConvGYYToYYYY(c.era, c.year, "test"), std::exception)
            << c.era << "/" << c.year;
    }
}

TEST(EraTableTest, CellNumbersFollowAtoi) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {" \t-12x", -12},
                 {"+7", 7},
                 {"007", 7},
                 {"abc", 0},
                 {"", 0},
                 {"- 5", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(CellNumber::Atoi(c.text), c.value) << c.text;

    // Scan starts at pos and leaves it behind the last digit: from index 2 it reads 31 and stops
    // at index 4, the slash. The second call finds no number there, returns false and must not
    // move pos.
    size_t pos = 2;
    int value = 0;
    EXPECT_TRUE(CellNumber::Scan("xx31/04", pos, value));
    EXPECT_EQ(value, 31);
    EXPECT_EQ(pos, 4u);
    EXPECT_FALSE(CellNumber::Scan("xx31/04", pos, value));
    EXPECT_EQ(pos, 4u);
}

}  // namespace
}  // namespace tovrel
