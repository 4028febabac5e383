/*
 * Checks the item that demands a filled cell. It is driven in three ways: directly on a value, on
 * one column of a record, and on a list of columns joined by "and" or "or". The record forms write
 * to the shared collector, so those tests reset it first and read the result with TakeDetail.
 */
#include "validation/ExistCheck.h"

#include <gtest/gtest.h>

#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

// Narrow and wide values must give the same result, and a null pointer counts as empty. Called
// directly, the item returns its own message number when it has one, as the HCD6010E case shows.
TEST(ExistCheckTest, SingleValueMustNotBeEmpty) {
    struct Case {
        std::string value;
        MessageNo messageNo;
        int32_t expected;
    };
    const Case cases[] = {
        {"", kNoError, HCD6034E},
        {"", HCD6010E, HCD6010E},
        {"   ", kNoError, 0},  // nothing is trimmed
        {"a", kNoError, 0},
    };
    for (const Case& c : cases) {
        ExistCheck item(-1, c.messageNo);
        const std::u16string wide = test::Widen(c.value);
        EXPECT_EQ(item.TestCell(&c.value), c.expected) << '"' << c.value << '"';
        EXPECT_EQ(item.TestValue(&wide), c.expected) << '"' << c.value << '"';
    }
    ExistCheck item(-1, kNoError);
    EXPECT_EQ(item.TestCell(static_cast<const std::string*>(nullptr)), HCD6034E);
    EXPECT_EQ(item.TestValue(static_cast<const std::u16string*>(nullptr)), HCD6034E);
}

// Line numbers its cells from 1 while the item's index counts from 0. Index 1 therefore finds the
// "x" of column 2, and index 2 reports the empty column 3.
TEST(ExistCheckTest, EmptyCellOfARecordIsRecordedAtItsColumn) {
    ResetCollector();
    auto records = test::Records(test::Line(4, {{2, "x"}}), 4);
    ExistCheck present(1, kNoError);
    ExistCheck absent(2, kNoError);
    EXPECT_EQ(present.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(absent.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), HCD6034E);
    EXPECT_EQ(TakeDetail(), "00001-003-HCD6034E");
}

// With "or" one filled cell is enough; with "and" one empty cell fails the check. The error is
// recorded at the item's own column 2, not at the empty cell. "OR" and "" are refused although
// column 4 is filled, because the words are matched by case.
TEST(ExistCheckTest, SeveralCellsCombinedWithAndOr) {
    struct Case {
        const char16_t* conditions;
        std::map<int, std::string> cells;  // columns 3 to 5
        int32_t expected;
    };
    const Case cases[] = {
        {u"or", {}, HCD6034E},
        {u"or", {{4, "x"}}, 0},
        {u"and", {{3, "x"}, {5, "z"}}, HCD6034E},
        {u"and", {{3, "x"}, {4, "y"}, {5, "z"}}, 0},
        {u"OR", {{4, "x"}}, HCD6000E},
        {u"", {{4, "x"}}, HCD6000E},
    };
    for (const Case& c : cases) {
        ResetCollector();
        auto records = test::Records(test::Line(6, c.cells), 6);
        ExistCheck item(1, kNoError);
        item.SetRecordSet(records.get());
        item.SetCheckColumns(u"3 4 5");
        item.SetConditions(c.conditions);
        EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), c.expected)
            << test::Narrow(c.conditions);
        const std::string expectedDetail = c.expected == 0          ? ""
                                           : c.expected == HCD6000E ? "00000-000-HCD6000E"
                                                                    : "00001-002-HCD6034E";
        EXPECT_EQ(TakeDetail(), expectedDetail) << test::Narrow(c.conditions);
    }
}

TEST(ExistCheckTest, SeveralCellsPassWhenOneOfThemAlreadyHasAnError) {
    ResetCollector();
    auto records = test::Records(test::Line(6, {}), 6);
    ExistCheck item(1, kNoError);
    item.SetRecordSet(records.get());
    item.SetCheckColumns(u"3 4");
    item.SetCheckColumns2(u"6");
    item.SetConditions(u"and");
    // All cells are empty, so "and" would fail with HCD6034E. Column 6 appears only in the second
    // list, which shows that an earlier error there also makes the item pass.
    tovrel::test::TestErrors().AddError(HCD6037E, 1, 6);
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00001-006-HCD6037E");
}

}  // namespace
}  // namespace tovrel
