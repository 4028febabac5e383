/*
 * Checks Japanese era dates and era years that are spread over several cells of a record. The
 * value date reads four cells from the item's own column, while GYYMMDD, GYYMMDD2 and GYY read the
 * columns set through SetCheckColumns. An invalid date returns 43 and an invalid year 73, and a
 * definition that does not fit its form returns 1. The shared collector is reset before each run
 * whose detail text is compared, since errors would otherwise carry over from the case before.
 */
#include "validation/QoCDedValidExistDate2.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/QoCValidResult.h"

namespace tovrel {
namespace {

using test::TakeDetail;
using test::ToSjis;

// Runs an item on the record "001," + cells.
int32_t Check(QoCDedValidItem& item, const std::string& cells, int columns) {
    // The record kind fills column 1, so the first of the given cells is column 2, and the column
    // count includes the kind.
    const auto records = validation_test::Records("001," + cells + "\r\n", columns);
    item.SetReport(records.get());
    return item.ValidateCsv(records.get(), 0, -1);
}

// Era date (era code, year of era, month, day) and the results of the era
// form ("date" of slot 5 and "GYYMMDD") and of the calendar-only form.
struct EraDateCase {
    const char* cells;
    int32_t withEraBounds;
    int32_t calendarOnly;
};

// Era 4 ends on 31/4/30 and era 5 starts on 1/5/1, so 4,31,5,1 is a real day outside its era: 43
// with bounds, 0 without. Era 1 is accepted only from year 23. Era 5 year 7981 is 2018 + 7981 =
// 9999, the last year allowed. Four empty cells pass, but a partly filled date fails in both
// forms.
constexpr EraDateCase kEraDates[] = {
    {"4,31,4,30", 0, 0},    {"4,31,5,1", 43, 0},    {"5,1,4,30", 43, 0},     {"5,1,5,1", 0, 0},
    {"5,2,2,29", 0, 0},     {"5,3,2,29", 43, 43},   {"4,12,2,29", 0, 0},     {"1,22,12,31", 43, 0},
    {"1,23,1,1", 0, 0},     {"1,45,7,29", 0, 0},    {"1,45,7,30", 43, 0},    {"2,1,7,30", 0, 0},
    {"3,64,1,7", 0, 0},     {"3,64,1,8", 43, 0},    {"4,1,1,8", 0, 0},       {"4,1,1,7", 43, 0},
    {"6,1,1,1", 43, 43},    {"0,1,1,1", 43, 43},    {",1,1,1", 43, 43},      {"a,1,1,1", 43, 43},
    {",,,", 0, 0},          {"4,,1,1", 43, 43},     {"4,1,,1", 43, 43},      {"4,1,1,", 43, 43},
    {"4,,,", 43, 43},       {"4,1,13,1", 43, 43},   {"4,1,4,31", 43, 43},    {"04,01,04,01", 0, 0},
    {"5,7981,12,31", 0, 0}, {"5,7982,1,1", 43, 43}, {"4,-2000,1,1", 43, 43}, {"4,1,100,1", 43, 43},
    {"4,1,-1,1", 43, 43},
};

TEST(QoCDedValidExistDate2Test, EraDateOfFourCellsFromTheColumn) {
    for (const EraDateCase& c : kEraDates) {
        test::ResetCollector();
        // Column index 1 is column 2, where the era code stands. With message number 0 the kind's
        // own HCD6051E is recorded.
        QoCDedValidExistDate2 item(1, 0, u"date");
        EXPECT_EQ(Check(item, c.cells, 5), c.withEraBounds) << c.cells;
        EXPECT_EQ(TakeDetail(), c.withEraBounds ? "00001-002-HCD6051E" : "") << c.cells;
    }
}

TEST(QoCDedValidExistDate2Test, EraDateOfListedColumns) {
    for (const EraDateCase& c : kEraDates) {
        for (const bool calendarOnly : {false, true}) {
            test::ResetCollector();
            QoCDedValidExistDate2 item(0, 0, calendarOnly ? u"GYYMMDD2" : u"GYYMMDD");
            // The listed columns count from 1, and the leading x moves the date to columns 3 to 6.
            // The item itself sits on column 1, and the error is placed there, not on a listed
            // column.
            item.SetCheckColumns(u"3 4 5 6");
            const int32_t expected = calendarOnly ? c.calendarOnly : c.withEraBounds;
            EXPECT_EQ(Check(item, "x," + std::string(c.cells), 6), expected)
                << c.cells << (calendarOnly ? " GYYMMDD2" : " GYYMMDD");
            EXPECT_EQ(TakeDetail(), expected ? "00001-001-HCD6051E" : "") << c.cells;
        }
    }
}

TEST(QoCDedValidExistDate2Test, EraYearOfListedColumns) {
    // Only the year is judged, so the year of a change of era is valid in both: 4,31 and 5,1 pass,
    // as do 1,45 and 2,1 to 2,15 within their limits. Two empty cells pass, but an era without a
    // year fails.
    const struct {
        const char* cells;
        int32_t expected;
    } cases[] = {
        {"4,31", 0},   {"4,32", 73},   {"5,1", 0},   {"3,64", 0},   {"3,65", 73}, {"2,15", 0},
        {"2,16", 73},  {"1,45", 0},    {"1,46", 73}, {"1,22", 73},  {"1,23", 0},  {"4,", 73},
        {"4,0", 73},   {",", 0},       {"6,3", 73},  {"0,3", 73},   {",3", 73},   {"x,3", 73},
        {"5,7981", 0}, {"5,7982", 73}, {"4,-3", 73}, {"04,031", 0},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        QoCDedValidExistDate2 item(1, 0, u"GYY");
        item.SetCheckColumns(u"2 3");
        EXPECT_EQ(Check(item, c.cells, 3), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-002-HCD6163E" : "") << c.cells;
    }
}

TEST(QoCDedValidExistDate2Test, ItemMessageNumberReplacesTheKindsOnListedColumns) {
    test::ResetCollector();
    QoCDedValidExistDate2 item(1, 26, u"GYY");
    item.SetCheckColumns(u"2 3");
    // The item's number changes only what is recorded, HCD6034E instead of HCD6163E; the return
    // value stays 73.
    EXPECT_EQ(Check(item, "4,32", 3), 73);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6034E");
}

TEST(QoCDedValidExistDate2Test, TextTests) {
    EXPECT_EQ(QoCDedValidExistDate2::_validateGYY(""), 0);
    EXPECT_EQ(QoCDedValidExistDate2::_validateGYY(ToSjis("平成")), 73);
    EXPECT_EQ(QoCDedValidExistDate2::_validateGYY(ToSjis("令和x1")), 73);
    // A blank before the year is tolerated, but any other character there is not, and an era name
    // without a year fails.
    EXPECT_EQ(QoCDedValidExistDate2::_validateGYY(ToSjis("令和 1")), 0);
    EXPECT_EQ(QoCDedValidExistDate2::_validateDate(""), 0);
    // The parts must be separated by slashes, all three must be present and an era name must come
    // first.
    EXPECT_EQ(QoCDedValidExistDate2::_validateDate(ToSjis("平成31-04-30")), 43);
    EXPECT_EQ(QoCDedValidExistDate2::_validateDate(ToSjis("平成31/04")), 43);
    EXPECT_EQ(QoCDedValidExistDate2::_validateDate(ToSjis("平成31/04/30")), 0);
    EXPECT_EQ(QoCDedValidExistDate2::_validateDate("31/04/30"), 43);
    // 令和 starts on 1 May, so 01/04/30 lies before it and passes only because this variant ignores
    // era bounds. The next line fails because April has no 31st.
    EXPECT_EQ(QoCDedValidExistDate2::_validateDateADCheck(ToSjis("令和01/04/30")), 0);
    EXPECT_EQ(QoCDedValidExistDate2::_validateDateADCheck(ToSjis("令和01/04/31")), 43);
}

TEST(QoCDedValidExistDate2Test, DefinitionFaults) {
    const struct {
        const char16_t* value;
        const char16_t* columns;
    } unexpected[] = {
        {u"GYY", u"2 3 4"},          {u"GYY", u"2"},    {u"GYYMMDD", u"2 3 4"},
        {u"GYYMMDD2", u"2 3 4 5 6"}, {u"date", u"2 3"}, {u"gyy", u"2 3"},
    };
    for (const auto& c : unexpected) {
        test::ResetCollector();
        QoCDedValidExistDate2 item(1, 0, c.value);
        item.SetCheckColumns(c.columns);
        EXPECT_EQ(Check(item, "4,1,1,1,1", 6), 1) << test::Narrow(c.value);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << test::Narrow(c.value);
    }

    // Without listed columns only "date" is a check; other values pass.
    test::ResetCollector();
    QoCDedValidExistDate2 withoutColumns(1, 0, u"GYY");
    // These cells would fail any era test, so the 0 shows that none was run.
    EXPECT_EQ(Check(withoutColumns, "9,99,99,99", 5), 0);
    EXPECT_EQ(TakeDetail(), "");
}

TEST(QoCDedValidExistDate2Test, ListedColumnWithAnErrorSkipsTheCheck) {
    test::ResetCollector();
    const auto records = validation_test::Records("001,4,32\r\n", 3);
    // Puts an error on row 1, column 3, one of the listed columns. Year 32 of era 4 would give 73,
    // but the check is skipped and the detail holds only this entry.
    QoCValidResult::GetInstance().AddError(29, 1, 3);
    QoCDedValidExistDate2 item(1, 0, u"GYY");
    item.SetReport(records.get());
    item.SetCheckColumns(u"2 3");
    EXPECT_EQ(item.ValidateCsv(records.get(), 0, -1), 0);
    EXPECT_EQ(TakeDetail(), "00001-003-HCD6037E");
}

TEST(QoCDedValidExistDate2Test, ColumnCountFaultIsLoggedUnderTheTest) {
    // Must exist before the check runs, because its constructor is what switches the log on.
    const test::LogCapture log;
    test::ResetCollector();
    QoCDedValidExistDate2 item(1, 0, u"GYY");
    item.SetCheckColumns(u"2 3 4");
    EXPECT_EQ(Check(item, "4,1,1", 4), 1);
    // The search needs the operation name and the message exactly as logged, so changing either
    // text in the check breaks this test.
    EXPECT_TRUE(log.Has("QoCDedValidExistDate2::_validatesGYY", "定義体 検査カラム数不正"));
}

}  // namespace
}  // namespace tovrel
