/*
 * Checks that a path passes when its last component ends with an extension from a space-separated
 * list, compared with case as it stands. Items are called directly through TestValue, so no record
 * set or error collector takes part.
 */
#include "validation/ExtensionCheck.h"

#include <gtest/gtest.h>

#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

TEST(ExtensionCheckTest, LastPathComponentMustEndWithAListedExtension) {
    struct Case {
        std::u16string path;
        int32_t expected;
    };
    // A name that is nothing but an extension passes, a trailing dot does not, and .csv.bak is
    // judged from its last dot alone.
    const Case cases[] = {
        {u"/data/in.csv", 0},
        {u"/data/in.CSV", 0},
        {u"in.txt", 0},
        {u"C:\\data\\in.TXT", 0},
        {u"/data/in.Csv", HCD6012E},
        {u"/data/in", HCD6012E},
        {u"/data.csv/in", HCD6012E},  // the only dot is in a folder name
        {u"C:\\data.csv\\in", HCD6012E},
        {u"/data/in.csv.bak", HCD6012E},
        {u"/data/in.", HCD6012E},
        {u"/data/.csv", 0},
        {u"", HCD6012E},
    };
    for (const Case& c : cases) {
        // The kind reports its own message whatever the item's number is.
        ExtensionCheck item(-1, HCD6013E, u".csv .CSV .txt .TXT");
        EXPECT_EQ(item.TestValue(&c.path), c.expected) << test::Narrow(c.path);
    }
    ExtensionCheck item(-1, kNoError, u".csv");
    EXPECT_EQ(item.TestValue(static_cast<const std::u16string*>(nullptr)), HCD6012E);
}

TEST(ExtensionCheckTest, ExtensionOf256UnitsOrMoreReadsAsNone) {
    // The dot counts towards the limit: 1 + 254 is 255 units and is returned whole, while one more
    // x gives 256 and an empty result.
    const std::u16string longest = u"." + std::u16string(254, u'x');  // 255 units
    const std::u16string tooLong = longest + u"x";
    EXPECT_TRUE(ExtensionCheck::ExtensionOf(u"/d/a" + longest) == longest);
    EXPECT_TRUE(ExtensionCheck::ExtensionOf(u"/d/a" + tooLong).empty());

    // Both extensions are listed, so the longer one can fail only because of the limit, not for
    // want of an entry.
    ExtensionCheck item(-1, kNoError, longest + u" " + tooLong);
    const std::u16string passes = u"/d/a" + longest;
    const std::u16string fails = u"/d/a" + tooLong;
    EXPECT_EQ(item.TestValue(&passes), kNoError);
    EXPECT_EQ(item.TestValue(&fails), HCD6012E);
}

TEST(ExtensionCheckTest, EmptyListIsUnexpected) {
    const std::u16string path = u"a.csv";
    EXPECT_EQ(ExtensionCheck(-1, kNoError, u"").TestValue(&path), HCD6000E);
    // Spaces alone do not count as an empty list; they just give nothing to match, hence the
    // ordinary message.
    EXPECT_EQ(ExtensionCheck(-1, kNoError, u"  ").TestValue(&path), HCD6012E);
}

}  // namespace
}  // namespace tovrel
