/*
 * Checks dates and years written with an era code. An item reads either four cells starting at its
 * own column or the cells of a column list, and its value selects the form: era year, era date
 * with the era's bounds, or era date checked against the calendar only. One table of dates drives
 * the date forms so that their results can be compared case by case. The text functions are called
 * directly, without an item or a record.
 */
#include "validation/ExistDate2Check.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::TakeDetail;
using test::ToSjis;

// Runs an item on the record "001," + cells.
MessageNo Check(CheckItem& item, const std::string& cells, int columns) {
    const auto records = test::Records("001," + cells + "\r\n", columns);
    // The item is configured by the caller and gets its record set here, as a bare pointer, so the
    // local has to live until CheckRecord returns.
    item.SetRecordSet(records.get());
    return item.CheckRecord(records.get(), 0, tovrel::test::TestErrors());
}

// Era date (era code, year of era, month, day) and the results of the era
// form ("date" of slot 5 and "GYYMMDD") and of the calendar-only form.
struct EraDateCase {
    const char* cells;
    int32_t withEraBounds;
    int32_t calendarOnly;
};

// The two results differ where a date exists in the calendar but lies outside its era. "4,31,5,1"
// is 2019-05-01, one day after era 4 ended, so only the bounded form fails. "5,3,2,29" is in 2021,
// which has no February 29, so both fail. Era 1 is accepted from year 23, that is 1890, onwards.
// Year 7981 of era 5 is 9999, the last year allowed, and 7982 would be 10000. Four empty cells
// pass, but a partly filled date fails in both forms.
constexpr EraDateCase kEraDates[] = {
    {"4,31,4,30", 0, 0},
    {"4,31,5,1", HCD6051E, 0},
    {"5,1,4,30", HCD6051E, 0},
    {"5,1,5,1", 0, 0},
    {"5,2,2,29", 0, 0},
    {"5,3,2,29", HCD6051E, HCD6051E},
    {"4,12,2,29", 0, 0},
    {"1,22,12,31", HCD6051E, 0},
    {"1,23,1,1", 0, 0},
    {"1,45,7,29", 0, 0},
    {"1,45,7,30", HCD6051E, 0},
    {"2,1,7,30", 0, 0},
    {"3,64,1,7", 0, 0},
    {"3,64,1,8", HCD6051E, 0},
    {"4,1,1,8", 0, 0},
    {"4,1,1,7", HCD6051E, 0},
    {"6,1,1,1", HCD6051E, HCD6051E},
    {"0,1,1,1", HCD6051E, HCD6051E},
    {",1,1,1", HCD6051E, HCD6051E},
    {"a,1,1,1", HCD6051E, HCD6051E},
    {",,,", 0, 0},
    {"4,,1,1", HCD6051E, HCD6051E},
    {"4,1,,1", HCD6051E, HCD6051E},
    {"4,1,1,", HCD6051E, HCD6051E},
    {"4,,,", HCD6051E, HCD6051E},
    {"4,1,13,1", HCD6051E, HCD6051E},
    {"4,1,4,31", HCD6051E, HCD6051E},
    {"04,01,04,01", 0, 0},
    {"5,7981,12,31", 0, 0},
    {"5,7982,1,1", HCD6051E, HCD6051E},
    {"4,-2000,1,1", HCD6051E, HCD6051E},
    {"4,1,100,1", HCD6051E, HCD6051E},
    {"4,1,-1,1", HCD6051E, HCD6051E},
};

// No column list is set, so "date" takes the four cells that begin at the item's column, here
// columns 2 to 5, and reports at the first of them.
TEST(ExistDate2CheckTest, EraDateOfFourCellsFromTheColumn) {
    for (const EraDateCase& c : kEraDates) {
        test::ResetCollector();
        ExistDate2Check item(1, kNoError, u"date");
        EXPECT_EQ(Check(item, c.cells, 5), c.withEraBounds) << c.cells;
        EXPECT_EQ(TakeDetail(), c.withEraBounds ? "00001-002-HCD6051E" : "") << c.cells;
    }
}

// The item sits at column 1 and its date in columns 3 to 6, with an unrelated "x" between them.
// Errors must appear at column 1, which shows that the item's own position is used and not the
// first listed column.
TEST(ExistDate2CheckTest, EraDateOfListedColumns) {
    for (const EraDateCase& c : kEraDates) {
        for (const bool calendarOnly : {false, true}) {
            test::ResetCollector();
            ExistDate2Check item(0, kNoError, calendarOnly ? u"GYYMMDD2" : u"GYYMMDD");
            item.SetCheckColumns(u"3 4 5 6");
            const int32_t expected = calendarOnly ? c.calendarOnly : c.withEraBounds;
            EXPECT_EQ(Check(item, "x," + std::string(c.cells), 6), expected)
                << c.cells << (calendarOnly ? " GYYMMDD2" : " GYYMMDD");
            EXPECT_EQ(TakeDetail(), expected ? "00001-001-HCD6051E" : "") << c.cells;
        }
    }
}

// A year is valid if the era covers some part of it, so 4/31 and 5/1 both pass for 2019. Year 65
// of era 3 would be 1990, after the era ended in 1989, and fails. Two empty cells pass, while a
// single empty one is an error.
TEST(ExistDate2CheckTest, EraYearOfListedColumns) {
    const struct {
        const char* cells;
        int32_t expected;
    } cases[] = {
        {"4,31", 0},        {"4,32", HCD6163E}, {"5,1", 0},         {"3,64", 0},
        {"3,65", HCD6163E}, {"2,15", 0},        {"2,16", HCD6163E}, {"1,45", 0},
        {"1,46", HCD6163E}, {"1,22", HCD6163E}, {"1,23", 0},        {"4,", HCD6163E},
        {"4,0", HCD6163E},  {",", 0},           {"6,3", HCD6163E},  {"0,3", HCD6163E},
        {",3", HCD6163E},   {"x,3", HCD6163E},  {"5,7981", 0},      {"5,7982", HCD6163E},
        {"4,-3", HCD6163E}, {"04,031", 0},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        ExistDate2Check item(1, kNoError, u"GYY");
        item.SetCheckColumns(u"2 3");
        EXPECT_EQ(Check(item, c.cells, 3), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-002-HCD6163E" : "") << c.cells;
    }
}

// The two numbers part here: the caller gets the kind's HCD6163E, and the collector gets the
// item's HCD6034E.
TEST(ExistDate2CheckTest, ItemMessageNumberReplacesTheKindsOnListedColumns) {
    test::ResetCollector();
    ExistDate2Check item(1, HCD6034E, u"GYY");
    item.SetCheckColumns(u"2 3");
    EXPECT_EQ(Check(item, "4,32", 3), HCD6163E);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6034E");
}

// An era year text needs an era name and a number after it, with blanks allowed between them but
// no letters. A date text needs the era name and slashes between its parts. The western year form
// ignores the era's bounds: 01/04/30 of era 5 lies one day before that era began and still passes,
// while April 31 fails because the day does not exist.
TEST(ExistDate2CheckTest, TextTests) {
    EXPECT_EQ(ExistDate2Check::TestEraYearText(""), 0);
    EXPECT_EQ(ExistDate2Check::TestEraYearText(ToSjis("平成")), HCD6163E);
    EXPECT_EQ(ExistDate2Check::TestEraYearText(ToSjis("令和x1")), HCD6163E);
    EXPECT_EQ(ExistDate2Check::TestEraYearText(ToSjis("令和 1")), 0);
    EXPECT_EQ(ExistDate2Check::TestDate(""), 0);
    EXPECT_EQ(ExistDate2Check::TestDate(ToSjis("平成31-04-30")), HCD6051E);
    EXPECT_EQ(ExistDate2Check::TestDate(ToSjis("平成31/04")), HCD6051E);
    EXPECT_EQ(ExistDate2Check::TestDate(ToSjis("平成31/04/30")), 0);
    EXPECT_EQ(ExistDate2Check::TestDate("31/04/30"), HCD6051E);
    EXPECT_EQ(ExistDate2Check::TestDateTextWithWesternYear(ToSjis("令和01/04/30")), 0);
    EXPECT_EQ(ExistDate2Check::TestDateTextWithWesternYear(ToSjis("令和01/04/31")), HCD6051E);
}

// GYY takes two columns and both GYYMMDD forms take four; a longer or shorter list is refused.
// "date" is not accepted together with a list, and "gyy" fails by its case. The record has six
// columns, so each listed column exists and the fault lies in the definition alone.
TEST(ExistDate2CheckTest, DefinitionFaults) {
    const struct {
        const char16_t* value;
        const char16_t* columns;
    } unexpected[] = {
        {u"GYY", u"2 3 4"},          {u"GYY", u"2"},    {u"GYYMMDD", u"2 3 4"},
        {u"GYYMMDD2", u"2 3 4 5 6"}, {u"date", u"2 3"}, {u"gyy", u"2 3"},
    };
    for (const auto& c : unexpected) {
        test::ResetCollector();
        ExistDate2Check item(1, kNoError, c.value);
        item.SetCheckColumns(c.columns);
        EXPECT_EQ(Check(item, "4,1,1,1,1", 6), HCD6000E) << test::Narrow(c.value);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << test::Narrow(c.value);
    }

    // Without listed columns only "date" is a check; other values pass.
    test::ResetCollector();
    // Era 9 and month 99 would fail any date test, so passing shows that the cells were not
    // examined.
    ExistDate2Check withoutColumns(1, kNoError, u"GYY");
    EXPECT_EQ(Check(withoutColumns, "9,99,99,99", 5), kNoError);
    EXPECT_EQ(TakeDetail(), "");
}

// Year 32 of era 4 would give HCD6163E. The error already recorded at listed column 3 keeps the
// item from testing the pair and stays the only entry.
TEST(ExistDate2CheckTest, ListedColumnWithAnErrorSkipsTheCheck) {
    test::ResetCollector();
    const auto records = test::Records("001,4,32\r\n", 3);
    tovrel::test::TestErrors().AddError(HCD6037E, 1, 3);
    ExistDate2Check item(1, kNoError, u"GYY");
    item.SetRecordSet(records.get());
    item.SetCheckColumns(u"2 3");
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00001-003-HCD6037E");
}

TEST(ExistDate2CheckTest, ColumnCountFaultIsLoggedUnderTheTest) {
    // The capture is created before the check so that it sees the entry, which must name the test
    // that found the wrong column count.
    const test::LogCapture log;
    test::ResetCollector();
    ExistDate2Check item(1, kNoError, u"GYY");
    item.SetCheckColumns(u"2 3 4");
    EXPECT_EQ(Check(item, "4,1,1", 4), HCD6000E);
    EXPECT_TRUE(log.Has("ExistDate2Check::TestEraYear", "定義体 検査カラム数不正"));
}

}  // namespace
}  // namespace tovrel
