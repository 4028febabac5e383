/*
 * Covers the same range rules as the QoCDedValidRange tests, row for row, but through RangeCheck
 * and named message constants. TestCell is called on a bare cell for the table and for the log
 * test, while CheckRecord picks the cell out of a record and writes failures to the collector
 * passed to it. An unexpected failure is HCD6000E here, not 1. Changes to the shared rules should
 * be made in both tables.
 */
#include "validation/RangeCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

// The largest number of fifteen digits, so adding 1 gives the sixteen-digit cell that must be
// refused.
constexpr const char16_t* kMax15 = u"999999999999999";

struct RangeCase {
    const char16_t* min;
    const char16_t* max;
    MessageNo messageNo;
    const char* cell;  // null: missing
    int32_t expected;
};

TEST(RangeCheckTest, Results) {
    // 9223372036854775808 is one more than a signed 64-bit number can hold, so it fails as a
    // conversion, not as a comparison. The lowest 64-bit value is accepted as both bound and cell.
    // With bounds 5 and 1, the cell 3 converts and then meets a reversed range, giving HCD6000E,
    // whereas abc stops at the conversion with the item's message. Blanks around a bound are
    // ignored, as in " 1 ".
    const RangeCase cases[] = {
        {u"0", kMax15, HCD6046E, "999999999999999", 0},
        {u"0", kMax15, HCD6046E, "1000000000000000", HCD6046E},
        {u"0", kMax15, HCD6046E, "-1", HCD6046E},
        {u"0", kMax15, HCD6046E, "0", 0},
        {u"0", kMax15, HCD6046E, "007", 0},
        {u"0", kMax15, HCD6046E, "+5", 0},
        {u"0", kMax15, HCD6046E, "", 0},
        {u"0", kMax15, HCD6046E, nullptr, 0},
        {u"0", kMax15, HCD6046E, "abc", HCD6046E},
        {u"0", kMax15, HCD6046E, "1.5", HCD6046E},
        {u"0", kMax15, HCD6046E, "9223372036854775808", HCD6046E},
        {u"0", kMax15, HCD6046E, "\x82\x50", HCD6046E},  // full-width 1
        {u"0", kMax15, kNoError, "abc", 0},              // not a number, no message: passes
        {u"0", kMax15, kNoError, "-1", HCD6000E},        // outside, no message: unexpected
        {u"-999999999999999", kMax15, HCD6047E, "-999999999999999", 0},
        {u"-999999999999999", kMax15, HCD6047E, "-1000000000000000", HCD6047E},
        {u"-9223372036854775808", u"9223372036854775807", HCD6047E, "-9223372036854775808", 0},
        {u"5", u"1", HCD6046E, "3", HCD6000E},    // lo > hi
        {u"5", u"1", HCD6046E, "abc", HCD6046E},  // the cell is converted first
        {u"5", u"1", HCD6046E, "", 0},
        {u"x", u"10", HCD6046E, "5", HCD6000E},
        {u"x", u"10", HCD6046E, "", 0},
        {u"0", u"x", HCD6046E, "5", HCD6000E},
        {u"", u"10", HCD6046E, "", HCD6000E},  // a missing bound fails even an empty cell
        {u"0", u"", HCD6046E, nullptr, HCD6000E},
        {u"", u"10", HCD6046E, "5", HCD6000E},
        {u"", u"10", HCD6046E, "abc", HCD6046E},
        {u" 1 ", u"3", HCD6046E, "2", 0},
    };
    for (const RangeCase& c : cases) {
        RangeCheck item(0, c.messageNo, c.min, c.max);
        const std::string cell = c.cell ? c.cell : "";
        // The null pointer has to reach TestCell, since a missing cell is a case of its own.
        EXPECT_EQ(item.TestCell(c.cell ? &cell : nullptr), c.expected)
            << test::Narrow(c.min) << ".." << test::Narrow(c.max) << " msg " << c.messageNo
            << " cell " << (c.cell ? c.cell : "(missing)");
    }
}

TEST(RangeCheckTest, RecordCheckRecordsTheMessageOrTheUnexpectedError) {
    test::ResetCollector();
    const auto records = test::Records("001,12\r\n001,abc\r\n001,-3\r\n", 2);
    // Column index 1 is the second column; the first holds the record kind 001.
    RangeCheck withMessage(1, HCD6046E, u"0", kMax15);
    EXPECT_EQ(withMessage.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(withMessage.CheckRecord(records.get(), 1, tovrel::test::TestErrors()), HCD6046E);
    EXPECT_EQ(withMessage.CheckRecord(records.get(), 2, tovrel::test::TestErrors()), HCD6046E);
    // Row numbers in the detail are the record indexes 1 and 2 plus one, and the passing first
    // record leaves nothing.
    EXPECT_EQ(TakeDetail(), "00002-002-HCD6046E,00003-002-HCD6046E");

    RangeCheck withoutMessage(1, kNoError, u"0", kMax15);
    // With no message number, a cell that is not a number counts as passed and records nothing.
    EXPECT_EQ(withoutMessage.CheckRecord(records.get(), 1, tovrel::test::TestErrors()), kNoError);
    // The number -3 did convert, so being out of range cannot be passed over and becomes the
    // unexpected error, recorded without row or column.
    EXPECT_EQ(withoutMessage.CheckRecord(records.get(), 2, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(RangeCheckTest, CellThatIsNotANumberIsLogged) {
    // The capture has to come first, because only its constructor turns logging on.
    const test::LogCapture log;
    RangeCheck item(0, HCD6046E, u"0", kMax15);
    const std::string cell = "abc";
    EXPECT_EQ(item.TestCell(&cell), HCD6046E);
    EXPECT_TRUE(
        log.Has("RangeCheck::TestCell", "数値化に失敗、または想定しないエラーが発生しました。"));
}

}  // namespace
}  // namespace tovrel
