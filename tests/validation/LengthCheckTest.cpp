/*
 * Checks a value's length against an exact length or a maximum, both given as text in the
 * definition. Lengths are counted in UTF-16 units, also for cells stored as code page 932 bytes.
 * The tests go from direct calls to recorded failures and end with the number parser that reads
 * both texts. Those that compare the detail text reset the shared collector first.
 */
#include "validation/LengthCheck.h"

#include <gtest/gtest.h>

#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

TEST(LengthCheckTest, ExactLengthOrMaximumInUtf16Units) {
    struct Case {
        const char16_t* exact;
        const char16_t* max;
        size_t length;
        int32_t expected;
    };
    // Reading skips leading blanks, takes a sign and stops at the first other character, so "
    // +13abc" is 13. The text x reads 0, which makes a value of one unit too long.
    const Case cases[] = {
        {u"13", u"", 13, 0},        {u"13", u"", 0, 0},  // an empty value passes an exact length
        {u"13", u"", 12, HCD6048E}, {u"13", u"", 14, HCD6048E},
        {u" +13abc", u"", 13, 0},   {u"13", u"5", 13, 0},  // the exact length wins
        {u"", u"30", 30, 0},        {u"", u"30", 31, HCD6048E},
        {u"", u"0", 0, 0},          {u"", u"-1", 100000, 0},  // a negative maximum never fails
        {u"", u"x", 1, HCD6048E},                             // no number reads 0
        {u"", u"", 1, HCD6000E},    {u"", u"", 0, HCD6000E},
    };
    for (const Case& c : cases) {
        LengthCheck item(-1, HCD6048E, c.exact, c.max);
        // 字 is one UTF-16 unit but several bytes, so a count of bytes would not match the table.
        const std::u16string value(c.length, u'字');
        EXPECT_EQ(item.TestValue(&value), c.expected)
            << test::Narrow(c.exact) << "/" << test::Narrow(c.max) << "/" << c.length;
    }
    LengthCheck item(-1, kNoError, u"", u"3");
    EXPECT_EQ(item.TestValue(static_cast<const std::u16string*>(nullptr)), kNoError);
}

TEST(LengthCheckTest, FailureWithoutMessageNumberIsUnexpected) {
    test::ResetCollector();
    const std::u16string value(101, u'a');
    LengthCheck item(-1, kNoError, u"", u"100");
    // 101 units exceed 100, but with no message number to report the failure becomes HCD6000E. Its
    // entry carries zeros in place of the 99999 and 6 passed in.
    EXPECT_EQ(item.CheckArgument(value, 99999, 6, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(test::TakeDetail(), "00000-000-HCD6000E");
}

TEST(LengthCheckTest, CellsCountCharactersNotBytes) {
    test::ResetCollector();
    std::string thirty, thirtyOne;
    for (int i = 0; i < 30; ++i)
        thirty += "漢";
    thirtyOne = thirty + "a";
    auto records = test::Records(test::Line(3, {{2, thirty}, {3, thirtyOne}}), 3);
    // Confirms two stored bytes per character. Counting bytes would see 60 and fail column 2,
    // which must pass with its 30 characters.
    ASSERT_EQ(records->GetCell(0, 1)->size(), 60u);
    LengthCheck column2(1, HCD6036E, u"", u"30");
    LengthCheck column3(2, HCD6036E, u"", u"30");
    LengthCheck exact(2, HCD6038E, u"3", u"");
    EXPECT_EQ(column2.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(column3.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), HCD6036E);
    EXPECT_EQ(test::TakeDetail(), "00001-003-HCD6036E");

    auto empty = test::Records(test::Line(3, {}), 3);
    // The exact length of 3 does not apply to an empty cell, whereas the item below fails on the
    // same cell because its definition has no length at all.
    EXPECT_EQ(exact.CheckRecord(empty.get(), 0, tovrel::test::TestErrors()), kNoError);
    LengthCheck lenient(2, kNoError, u"", u"");
    EXPECT_EQ(lenient.CheckRecord(empty.get(), 0, tovrel::test::TestErrors()),
              HCD6000E);  // neither text given
    EXPECT_EQ(test::TakeDetail(), "00000-000-HCD6000E");
}

TEST(LengthCheckTest, NumbersSaturateAtThe32BitBounds) {
    EXPECT_EQ(LengthCheck::ParseNumber(u"99999999999"), 2147483647);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    EXPECT_EQ(LengthCheck::ParseNumber(u"-99999999999"), -2147483647 - 1);
    EXPECT_EQ(LengthCheck::ParseNumber(u"\t-12x"), -12);
    EXPECT_EQ(LengthCheck::ParseNumber(u"x12"), 0);
}

}  // namespace
}  // namespace tovrel
