/*
 * Checks that a value equals one entry of a space-separated list. The table runs each case through
 * both the wide and the byte overload of _validate, then the other tests cover faulty definitions
 * and the recording of failures through Validate and ValidateCsv. An empty value passes, and a
 * failure that has no message number or no list to go by turns into HCD6000E.
 */
#include "validation/QoCDedValidContain.h"

#include <gtest/gtest.h>

#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

TEST(QoCDedValidContainTest, ValueMustBeOneEntryOfTheList) {
    struct Case {
        const char* list;
        const char* value;  // UTF-8
        int32_t expected;
    };
    // The comparison covers the whole value: "1" is no match for 001, 0010 is not cut to its first
    // three characters, and a trailing space is not trimmed.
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
        QoCDedValidContain item(-1, HCD6026E, test::Widen(c.list));
        const std::u16string wide = test::Widen(c.value);
        // The byte overload gets code page 932 text, as a cell would hold it, and must agree with
        // the wide one.
        const std::string ansi = test::ToSjis(c.value);
        EXPECT_EQ(item._validate(&wide), c.expected) << c.list << " / " << c.value;
        EXPECT_EQ(item._validate(&ansi), c.expected) << c.list << " / " << c.value;
    }
}

TEST(QoCDedValidContainTest, FailureWithoutMessageNumberOrListIsUnexpected) {
    const std::string cell = "7";
    EXPECT_EQ(QoCDedValidContain(-1, 0, u"001 002")._validate(&cell), HCD6000E);
    EXPECT_EQ(QoCDedValidContain(-1, HCD6026E, u"")._validate(&cell), HCD6000E);
    // A missing cell passes before the absent list or message number matters.
    EXPECT_EQ(QoCDedValidContain(-1, 0, u"")._validate(static_cast<const std::string*>(nullptr)),
              0);

    ResetCollector();
    QoCDedValidContain item(-1, 0, u"001 002");
    EXPECT_EQ(item.Validate(u"7", 99999, 2), HCD6000E);
    // The unexpected error is recorded without a position, so the 99999 and 2 given to Validate do
    // not show.
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(QoCDedValidContainTest, CellsOfARecordAreComparedAsTheyStand) {
    ResetCollector();
    auto records = validation_test::Records(
        validation_test::Line(3, {{2, "東京"}}) + validation_test::Line(3, {{2, "大阪"}}), 3);
    QoCDedValidContain item(1, HCD6157E, u"東京 名古屋");
    EXPECT_EQ(item.ValidateCsv(records.get(), 0, -1), 0);
    // Record index 1 and column index 1 appear as 00002-002 because the detail text counts from 1.
    EXPECT_EQ(item.ValidateCsv(records.get(), 1, -1), HCD6157E);
    EXPECT_EQ(TakeDetail(), "00002-002-HCD6157E");
}

}  // namespace
}  // namespace tovrel
