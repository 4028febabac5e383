/*
 * Exercises the check digit test selected by the format name checkDigits, first on single cells
 * and then on a record. Faulty definitions or cells too short to test give HCD6000E, a wrong digit
 * HCD6041E.
 */
#include "validation/FormatCheck.h"

#include <gtest/gtest.h>

#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

TEST(FormatCheckTest, CorporateNumberCheckDigit) {
    struct Case {
        std::string cell;
        int32_t expected;
    };
    // From the right, the twelve digits after the first are weighted 1, 2, 1, 2 and so on. For
    // 7000012050002 that is 2 + 5 + 2 + 2*1 = 11, remainder 2 by 9, and 9 - 2 gives the leading 7.
    const Case cases[] = {
        {"7000012050002", 0},
        {"8000000000001", 0},  // sum 1: check digit 8
        {"7000000000001", HCD6041E},
        {"9000000000000", 0},  // sum 0: check digit 9
        {"0000000000000", HCD6041E},
        {"x000000000000", HCD6041E},  // a non-digit counts 0, never 1 to 9
        {"8000000000001999", 0},      // bytes after the thirteenth are ignored
        {"800000000000a", HCD6041E},  // the last digit counts 0: 9 expected
        {"800000000001", HCD6000E},   // twelve bytes cannot be tested
        {"", 0},
    };
    for (const Case& c : cases) {
        FormatCheck item(-1, HCD6048E, u"checkDigits");
        EXPECT_EQ(item.TestCell(&c.cell), c.expected) << c.cell;
    }
}

TEST(FormatCheckTest, FormatNameMustBeKnown) {
    const std::string cell = "7000012050002";
    const std::string empty;
    EXPECT_EQ(FormatCheck(-1, kNoError, u"").TestCell(&cell), HCD6000E);
    EXPECT_EQ(FormatCheck(-1, kNoError, u"").TestCell(&empty), HCD6000E);  // whatever the cell
    // Names are case-sensitive. Unlike an empty name, an unknown one is noticed only when the cell
    // has content.
    EXPECT_EQ(FormatCheck(-1, kNoError, u"checkdigits").TestCell(&cell), HCD6000E);
    EXPECT_EQ(FormatCheck(-1, kNoError, u"checkdigits").TestCell(&empty), kNoError);
}

TEST(FormatCheckTest, RecordCheckReportsTheFixedMessage) {
    test::ResetCollector();
    // The second record ends in 3, so its sum is 12 and the expected digit 6 instead of 7.
    auto records = test::Records(
        test::Line(2, {{2, "7000012050002"}}) + test::Line(2, {{2, "7000012050003"}}), 2);
    FormatCheck item(1, HCD6048E, u"checkDigits");
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(item.CheckRecord(records.get(), 1, tovrel::test::TestErrors()), HCD6041E);
    EXPECT_EQ(test::TakeDetail(), "00002-002-HCD6041E");
}

}  // namespace
}  // namespace tovrel
