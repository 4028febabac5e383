/*
 * Tests the check that two dates stand in the right order, in three forms: a period of four
 * neighbouring cells, and, with two column lists, single months or month and day pairs. The period
 * form validates its dates before it compares them and reports fixed codes. The list forms let a
 * pair with an empty side pass. A mode, condition word or column count that does not fit gives the
 * unexpected error.
 */
#include "validation/DateRangeCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::TakeDetail;

// One input row with the code the check should return, where 0 stands for no error.
struct CellsCase {
    const char* cells;  // the data columns after the kind column
    int32_t expected;
};

// Runs the item on one record "001," + cells.
MessageNo Check(CheckItem& item, const std::string& cells, int columns) {
    // The kind "001" fills column 1, so the given cells start at column 2 and the column count
    // must include the kind.
    const auto records = test::Records("001," + cells + "\r\n", columns);
    // The record set lives only until this function returns. An item may be reused, as one test
    // does, because each call sets the new records before checking.
    item.SetRecordSet(records.get());
    return item.CheckRecord(records.get(), 0, tovrel::test::TestErrors());
}

TEST(DateRangeCheckTest, PeriodOfFourCells) {
    // The cells are start year, start month, end year and end month. Equal months fail because the
    // condition is LT. Invalid dates give HCD6052E, such as month 0 or 13, an empty cell or the
    // three-digit "004", and valid dates in the wrong order give HCD6053E.
    const CellsCase cases[] = {
        {"2023,4,2023,5", 0},         {"2023,04,2023,5", 0},
        {"2023,12,2024,1", 0},        {"2023,4,2023,4", HCD6053E},
        {"2023,5,2023,4", HCD6053E},  {"2024,1,2023,12", HCD6053E},
        {"2023,13,2024,1", HCD6052E}, {"2023,0,2024,1", HCD6052E},
        {"2023,4,2023,", HCD6052E},   {",,,", HCD6052E},
        {"2023,a,2023,5", HCD6052E},  {"2023,4,2023,004", HCD6052E},
        {"abcd,4,2023,5", HCD6052E},
    };
    for (const CellsCase& c : cases) {
        test::ResetCollector();
        // The item's own message number does not replace the fixed messages.
        DateRangeCheck item(1, HCD6034E, u"LT");
        EXPECT_EQ(Check(item, c.cells, 5), c.expected) << c.cells;
        const char* expected = c.expected == HCD6052E   ? "00001-002-HCD6052E"
                               : c.expected == HCD6053E ? "00001-002-HCD6053E"
                                                        : "";
        EXPECT_EQ(TakeDetail(), expected) << c.cells;
    }
}

TEST(DateRangeCheckTest, PeriodWithAnUnknownModeFailsOnlyAfterTheDates) {
    test::ResetCollector();
    // Without check columns the item takes the period form, where "MM" is not a condition it
    // knows. Valid dates reach the comparison and end in HCD6000E, while month 13 is reported
    // before the mode matters.
    DateRangeCheck other(1, kNoError, u"MM");
    EXPECT_EQ(Check(other, "2023,4,2023,5", 5), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_EQ(Check(other, "2023,13,2023,5", 5), HCD6052E);
    TakeDetail();

    // An empty mode is refused before the dates are looked at, so month 13 does not show in the
    // result.
    DateRangeCheck empty(1, kNoError, u"");
    EXPECT_EQ(Check(empty, "2023,13,2023,5", 5), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(DateRangeCheckTest, MonthOrder) {
    // Equal months pass, also when written differently, as "04" and "4". A pair with an empty cell
    // or a cell that is not a number passes too, leaving that fault to other checks.
    const CellsCase cases[] = {
        {"4,4", 0}, {"4,5", 0}, {"5,4", HCD6171E}, {"12,1", HCD6171E}, {"5,", 0},
        {",4", 0},  {",", 0},   {"a,4", 0},        {"04,4", 0},        {"5,04", HCD6171E}};
    for (const CellsCase& c : cases) {
        test::ResetCollector();
        DateRangeCheck item(1, kNoError, u"MM");
        item.SetCheckColumns(u"2");
        item.SetCheckColumns2(u"3");
        EXPECT_EQ(Check(item, c.cells, 3), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-002-HCD6171E" : "") << c.cells;
    }
}

TEST(DateRangeCheckTest, MonthDayOrder) {
    const struct {
        const char16_t* conditions;
        const char* cells;
        int32_t expected;
    } cases[] = {
        {u"LE", "4,1,4,1", 0}, {u"LE", "4,1,4,2", 0},   {u"LE", "12,31,1,1", HCD6164E},
        {u"LE", ",,4,1", 0},   {u"LE", "4,1,,", 0},     {u"LE", "4,1,4,", HCD6164E},
        {u"LE", "4,,4,1", 0},  {u"LE", "9,30,10,1", 0}, {u"LT", "4,1,4,1", HCD6164E},
        {u"LT", "4,1,4,2", 0}, {u"GE", "4,1,4,1", 0},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        DateRangeCheck item(1, kNoError, u"MMDD");
        item.SetCheckColumns(u"2 3");
        item.SetCheckColumns2(u"4 5");
        item.SetConditions(c.conditions);
        EXPECT_EQ(Check(item, c.cells, 5), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-002-HCD6164E" : "") << c.cells;
    }
}

TEST(DateRangeCheckTest, MessageNumberAndErrorPositionsOfMultiColumnUse) {
    test::ResetCollector();
    DateRangeCheck item(1, HCD6170E, u"MM");
    item.SetCheckColumns(u"2");
    item.SetCheckColumns2(u"3");
    item.SetErrPos(u"2 3");
    // The order of months returns its fixed code, but the item's HCD6170E is what gets recorded,
    // once per error position. The period form differs: there the item's number is not used at
    // all.
    EXPECT_EQ(Check(item, "5,4", 3), HCD6171E);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6170E,00001-003-HCD6170E");
}

TEST(DateRangeCheckTest, DefinitionFaultsAnswerTheUnexpectedError) {
    // Mode "MMDD" takes exactly two columns on each side and "MM" exactly one. Mode and condition
    // word are case-sensitive.
    const struct {
        const char16_t* mode;
        const char16_t* columns;
        const char16_t* columns2;
        const char16_t* conditions;
    } cases[] = {
        {u"MMDD", u"2 3 4", u"4 5", u"LE"}, {u"MMDD", u"2 3", u"4", u"LE"},
        {u"MM", u"2 3", u"4", u""},         {u"MM", u"2", u"", u""},
        {u"MMDD", u"2 3", u"4 5", u"le"},   {u"mm", u"2", u"3", u""},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        DateRangeCheck item(1, kNoError, c.mode);
        item.SetCheckColumns(c.columns);
        item.SetCheckColumns2(c.columns2);
        item.SetConditions(c.conditions);
        // December 31 before January 1 would break the order, so the unexpected error shows that
        // the definition is judged before the cells.
        EXPECT_EQ(Check(item, "12,31,1,1", 5), HCD6000E)
            << test::Narrow(c.mode) << " " << test::Narrow(c.columns);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

TEST(DateRangeCheckTest, ListedColumnWithAnErrorSkipsTheCheck) {
    test::ResetCollector();
    const auto records = test::Records("001,12,31,1,1\r\n", 5);
    // Only the last listed column is marked faulty, yet the entire check is skipped. The dates are
    // in the wrong order, so without the skip HCD6164E would have joined the planted error.
    tovrel::test::TestErrors().AddError(HCD6037E, 1, 5);  // column 5 of record 1
    DateRangeCheck item(1, kNoError, u"MMDD");
    item.SetRecordSet(records.get());
    item.SetCheckColumns(u"2 3");
    item.SetCheckColumns2(u"4 5");
    item.SetConditions(u"LE");
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00001-005-HCD6037E");
}

TEST(DateRangeCheckTest, ColumnCountFaultIsLoggedUnderTheTest) {
    // The capture must exist before the check runs in order to see its log entry.
    const test::LogCapture log;
    test::ResetCollector();
    DateRangeCheck item(1, kNoError, u"MMDD");
    // Three columns stand where two are required, so a list that is too long is logged with this
    // text as well.
    item.SetCheckColumns(u"2 3 4");
    item.SetCheckColumns2(u"4 5");
    item.SetConditions(u"LE");
    EXPECT_EQ(Check(item, "12,31,1,1", 5), HCD6000E);
    EXPECT_TRUE(log.Has("DateRangeCheck::TestMonthDayRange", "定義体 検査カラム不足"));
}

}  // namespace
}  // namespace tovrel
