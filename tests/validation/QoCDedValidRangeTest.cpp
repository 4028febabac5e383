/*
 * Checks that a cell holds a whole number between two inclusive bounds, which the definition gives
 * as text. The table calls _validate directly; the record test adds what ends up in the collector,
 * and the last one the log entry for a cell that cannot be converted. Results are the item's
 * message number, or 1 for an unexpected error.
 */
#include "validation/QoCDedValidRange.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

constexpr const char16_t* kMax15 = u"999999999999999";

struct RangeCase {
    const char16_t* min;
    const char16_t* max;
    int32_t messageNo;
    const char* cell;  // null: missing
    int32_t expected;
};

TEST(QoCDedValidRangeTest, Results) {
    // The rows fix the order of the steps. Missing bound texts matter first only for an empty
    // cell, which otherwise passes without the bounds being converted. A filled cell is converted
    // before the bounds are looked at, so abc gives 38 even with a missing bound, while 5 gives 1.
    const RangeCase cases[] = {
        {u"0", kMax15, 38, "999999999999999", 0},
        {u"0", kMax15, 38, "1000000000000000", 38},
        {u"0", kMax15, 38, "-1", 38},
        {u"0", kMax15, 38, "0", 0},
        {u"0", kMax15, 38, "007", 0},
        {u"0", kMax15, 38, "+5", 0},
        {u"0", kMax15, 38, "", 0},
        {u"0", kMax15, 38, nullptr, 0},
        {u"0", kMax15, 38, "abc", 38},
        {u"0", kMax15, 38, "1.5", 38},
        {u"0", kMax15, 38, "9223372036854775808", 38},
        {u"0", kMax15, 38, "\x82\x50", 38},  // full-width 1
        {u"0", kMax15, 0, "abc", 0},         // not a number, no message: passes
        {u"0", kMax15, 0, "-1", 1},          // outside, no message: unexpected
        {u"-999999999999999", kMax15, 39, "-999999999999999", 0},
        {u"-999999999999999", kMax15, 39, "-1000000000000000", 39},
        {u"-9223372036854775808", u"9223372036854775807", 39, "-9223372036854775808", 0},
        {u"5", u"1", 38, "3", 1},     // lo > hi
        {u"5", u"1", 38, "abc", 38},  // the cell is converted first
        {u"5", u"1", 38, "", 0},
        {u"x", u"10", 38, "5", 1},
        {u"x", u"10", 38, "", 0},
        {u"0", u"x", 38, "5", 1},
        {u"", u"10", 38, "", 1},  // a missing bound fails even an empty cell
        {u"0", u"", 38, nullptr, 1},
        {u"", u"10", 38, "5", 1},
        {u"", u"10", 38, "abc", 38},
        {u" 1 ", u"3", 38, "2", 0},
    };
    for (const RangeCase& c : cases) {
        QoCDedValidRange item(0, c.messageNo, c.min, c.max);
        // A std::string may not be built from a null pointer, so an empty one takes its place, and
        // the null itself is passed on below to keep a missing cell apart from an empty one.
        const std::string cell = c.cell ? c.cell : "";
        EXPECT_EQ(item._validate(c.cell ? &cell : nullptr), c.expected)
            << test::Narrow(c.min) << ".." << test::Narrow(c.max) << " msg " << c.messageNo
            << " cell " << (c.cell ? c.cell : "(missing)");
    }
}

TEST(QoCDedValidRangeTest, RecordCheckRecordsTheMessageOrTheUnexpectedError) {
    test::ResetCollector();
    // One cell in range, one that is no number and one below the minimum, which take different
    // paths once the message number is absent.
    const auto records = validation_test::Records("001,12\r\n001,abc\r\n001,-3\r\n", 2);
    QoCDedValidRange withMessage(1, 38, u"0", kMax15);
    EXPECT_EQ(withMessage.ValidateCsv(records.get(), 0, -1), 0);
    EXPECT_EQ(withMessage.ValidateCsv(records.get(), 1, -1), 38);
    EXPECT_EQ(withMessage.ValidateCsv(records.get(), 2, -1), 38);
    EXPECT_EQ(TakeDetail(), "00002-002-HCD6046E,00003-002-HCD6046E");

    QoCDedValidRange withoutMessage(1, 0, u"0", kMax15);
    EXPECT_EQ(withoutMessage.ValidateCsv(records.get(), 1, -1), 0);
    EXPECT_EQ(withoutMessage.ValidateCsv(records.get(), 2, -1), 1);
    // No reset comes in between, so this also relies on the first TakeDetail having emptied the
    // collector. Only -3 leaves an entry; abc passed silently.
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(QoCDedValidRangeTest, CellThatIsNotANumberIsLogged) {
    // Created before the item is tested so that the log is already open when the failed conversion
    // is written.
    const test::LogCapture log;
    QoCDedValidRange item(0, 38, u"0", kMax15);
    const std::string cell = "abc";
    EXPECT_EQ(item._validate(&cell), 38);
    EXPECT_TRUE(log.Has("QoCDedValidRange::_validate",
                        "数値化に失敗、または想定しないエラーが発生しました。"));
}

}  // namespace
}  // namespace tovrel
