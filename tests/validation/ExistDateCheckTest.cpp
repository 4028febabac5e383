/*
 * Checks the item that reads year, month and day from three neighbouring cells and accepts only
 * dates that exist in the calendar. The value "date" switches the test on; with the other values
 * tried here records pass unexamined.
 */
#include "validation/ExistDateCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::TakeDetail;

// Index 2 makes the item read columns 3 to 5 and report at column 3; the "x" in column 2 is not
// part of the date. The year 2000 is a leap year because 400 divides it, and 2100 is not. Three
// empty cells pass, but a date with a missing part fails.
TEST(ExistDateCheckTest, DateOfThreeCells) {
    const struct {
        const char* cells;  // year, month, day
        int32_t expected;
    } cases[] = {
        // Zeros in front of a number keep its value ("001" is January);
        // "00021" is the year 21, as "0021" would be.
        {"2021,2,3", 0},
        {"2021,02,03", 0},
        {"2000,2,29", 0},
        {"2024,2,29", 0},
        {"2100,2,29", HCD6051E},
        {"2023,2,29", HCD6051E},
        {"2021,4,31", HCD6051E},
        {"2021,12,31", 0},
        {"2021,1,32", HCD6051E},
        {"2021,13,1", HCD6051E},
        {"2021,0,1", HCD6051E},
        {"2021,1,0", HCD6051E},
        {"2021,,", HCD6051E},
        {",2,3", HCD6051E},
        {"2021,2,", HCD6051E},
        {",,", 0},
        {"2021,a,1", HCD6051E},
        {"2021,001,01", 0},
        {"02021,2,0003", 0},
        {"2021,000,1", HCD6051E},
        {"00021,1,1", HCD6051E},
        {"2021,-1,1", HCD6051E},
        {"9999,12,31", 0},
        {"10000,1,1", HCD6051E},
        {"2021,\x82\x51,1", HCD6051E},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        const auto records = test::Records("001,x," + std::string(c.cells) + "\r\n", 5);
        ExistDateCheck item(2, kNoError, u"date");
        item.SetRecordSet(records.get());
        EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), c.expected)
            << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-003-HCD6051E" : "") << c.cells;
    }
}

// Month 13 and day 40 would fail as a date, so passing proves that no test ran. The value is
// matched by case, and "Date" is treated as some other value, not as a faulty definition.
TEST(ExistDateCheckTest, OtherValuesPassEveryRecord) {
    test::ResetCollector();
    const auto records = test::Records("001,2021,13,40\r\n", 4);
    for (const char16_t* value : {u"", u"Date", u"GYY"}) {
        ExistDateCheck item(1, kNoError, value);
        item.SetRecordSet(records.get());
        EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    }
    EXPECT_EQ(TakeDetail(), "");
}

}  // namespace
}  // namespace tovrel
