/*
 * Tests the check that a value is one entry of a space-separated list, for wide argument values as
 * well as for cells in the code page of the records. A value matches an entry only as a whole, and
 * an empty value passes. A mismatch gives the item's message number, or the unexpected error where
 * the item has no number or no list to work with.
 */
#include "validation/ContainCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TestSupport.h"

#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

TEST(ContainCheckTest, ValueMustBeOneEntryOfTheList) {
    struct Case {
        const char* list;
        const char* value;  // UTF-8
        int32_t expected;
    };
    // No trimming or number conversion takes place: "001 ", "1" and "0010" all miss the entry
    // "001". The empty value passes, so a required value needs an exist check beside this one.
    const Case cases[] = {
        {"001 002 003 004 005 006", "001", 0},
        {"001 002 003 004 005 006", "006", 0},
        {"001 002 003 004 005 006", "1", HCD6026E},
        {"001 002 003 004 005 006", "001 ", HCD6026E},
        {"001 002 003 004 005 006", "0010", HCD6026E},
        {"001 002 003 004 005 006", "", 0},
        {"  a   b  ", "b", 0},  // runs of spaces separate, ends give no entry
        {"a b", "A", HCD6026E},
        {"１ ２", "２", 0},  // full-width entries compare as code page 932 bytes
        {"１ ２", "2", HCD6026E},
        {"   ", "a", HCD6026E},
    };
    for (const Case& c : cases) {
        ContainCheck item(-1, HCD6026E, test::Widen(c.list));
        // The same value goes in twice, as UTF-16 for arguments and as Shift_JIS for cells,
        // because both paths must give the same answer.
        const std::u16string wide = test::Widen(c.value);
        const std::string ansi = test::ToSjis(c.value);
        EXPECT_EQ(item.TestValue(&wide), c.expected) << c.list << " / " << c.value;
        EXPECT_EQ(item.TestCell(&ansi), c.expected) << c.list << " / " << c.value;
    }
}

// Every cell was compared with the entries one by one: a list of 100 000
// entries took seconds for a few thousand records.
TEST(ContainCheckTest, ALongListIsLookedUpNotScanned) {
    std::u16string list;
    for (int i = 0; i < 100000; ++i)
        list += u"v" + test::Widen(std::to_string(i)) + u" ";
    ContainCheck item(0, HCD6026E, list);
    // One entry from each end of the list and one value just past it: a scan would find the first
    // at once but walk the whole list for the other two.
    const std::string first = "v0", last = "v99999", missing = "v100000";
    const auto start = std::chrono::steady_clock::now();
    // Scanning would take about 5000 × 2 × 100 000, or a billion, comparisons for the last and the
    // missing value.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(item.TestCell(&first), kNoError);
        ASSERT_EQ(item.TestCell(&last), kNoError);
        ASSERT_EQ(item.TestCell(&missing), HCD6026E);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
}

TEST(ContainCheckTest, FailureWithoutMessageNumberOrListIsUnexpected) {
    const std::string cell = "7";
    EXPECT_EQ(ContainCheck(-1, kNoError, u"001 002").TestCell(&cell), HCD6000E);
    // An empty list is a fault of the definition, so even a configured message number is not used.
    // A null cell passes before list or number matter, as the next case shows; its cast picks the
    // overload for cells.
    EXPECT_EQ(ContainCheck(-1, HCD6026E, u"").TestCell(&cell), HCD6000E);
    EXPECT_EQ(ContainCheck(-1, kNoError, u"").TestCell(static_cast<const std::string*>(nullptr)),
              kNoError);

    ResetCollector();
    ContainCheck item(-1, kNoError, u"001 002");
    EXPECT_EQ(item.CheckArgument(u"7", 99999, 2, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(ContainCheckTest, CellsOfARecordAreComparedAsTheyStand) {
    ResetCollector();
    auto records = test::Records(test::Line(3, {{2, "東京"}}) + test::Line(3, {{2, "大阪"}}), 3);
    ContainCheck item(1, HCD6157E, u"東京 名古屋");
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    // The second record's city is not in the list, and the item's own message number is both
    // returned and recorded.
    EXPECT_EQ(item.CheckRecord(records.get(), 1, tovrel::test::TestErrors()), HCD6157E);
    EXPECT_EQ(TakeDetail(), "00002-002-HCD6157E");
}

}  // namespace
}  // namespace tovrel
