/*
 * Checks which UTF-16 units a string may hold and that a refused one fails with the item's message
 * number. The range table is compared with the accept function over the whole 16-bit space, then
 * the check itself is run on wide values, on cells of a record and on single bytes. Cells are held
 * in code page 932, so the later tests tie the result for bytes to the result for their converted
 * text.
 */
#include "validation/KlvStringCheck.h"

#include <gtest/gtest.h>

#include <tovrel/platform/CodePage932.h>
#include "ValidationFixture.h"
#include "common/ErrorTable.h"
#include "validation/KlvCharRange.h"

namespace tovrel {
namespace {

TEST(KlvStringCheckTest, AcceptedUnitsAreExactlyTheRanges) {
    size_t accepted = 0;
    // The counter is 32 bits wide because a char16_t would wrap after 0xFFFF and the loop would
    // not end.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        bool inRange = false;
        for (const KlvCharRange& r : KlvCharRange::Table())
            inRange |= u >= r.first && u <= r.last;
        ASSERT_EQ(KlvCharRange::Accepts(static_cast<char16_t>(u)), inRange) << std::hex << u;
        accepted += inRange;
    }
    // The comparison above would still pass if table and function changed together; the fixed
    // total catches a change in the ranges' size.
    EXPECT_EQ(accepted, 23976u);
    for (char16_t refused : {u'\u0000', u'\u0008', u'\u007F', u'\u2580', u'\u259F', u'\uFF66',
                             u'\uFF9F', char16_t{0xD800}, char16_t{0xDFFF}, u'\uE000', u'\uFFFD'}) {
        EXPECT_FALSE(KlvCharRange::Accepts(refused)) << std::hex << int(refused);
    }
}

TEST(KlvStringCheckTest, RefusedCharacterFailsWithTheItemsMessage) {
    struct Case {
        std::u16string value;
        int32_t expected;
    };
    const Case cases[] = {
        {u"漢字ひらがなカタカナＡＢＣ\u3000abc", 0},
        {u"", 0},
        {u"ｱ", HCD6017E},            // half-width katakana
        {u"a\U00020B9F", HCD6017E},  // two surrogate units
        {u"\u2581", HCD6017E},       // block element
        {u"\uE000", HCD6017E},       // private use
    };
    for (const Case& c : cases) {
        KlvStringCheck item(-1, HCD6017E);
        // Without a message number even a refused character passes.
        KlvStringCheck silent(-1, kNoError);
        EXPECT_EQ(item.TestValue(&c.value), c.expected) << test::Narrow(c.value);
        EXPECT_EQ(silent.TestValue(&c.value), 0) << test::Narrow(c.value);
    }
}

TEST(KlvStringCheckTest, CellsAreTestedAfterConversion) {
    test::ResetCollector();
    // The two cells differ only in the half-width ｱ, so column 2 alone must fail.
    auto records = test::Records(test::Line(3, {{2, "東京都ｱ"}, {3, "東京都"}}), 3);
    KlvStringCheck column2(1, HCD6023E);
    KlvStringCheck column3(2, HCD6023E);
    EXPECT_EQ(column2.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), HCD6023E);
    EXPECT_EQ(column3.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(test::TakeDetail(), "00001-002-HCD6023E");
}

TEST(KlvStringCheckTest, AsciiCellsAnswerAsTheirConversion) {
    KlvStringCheck item(-1, HCD6023E);
    for (int b = 1; b < 0x80; ++b) {
        const std::string cell = "a" + std::string(1, char(b));
        const std::u16string wide = CodePage932::ToWide(cell);
        // The byte and wide overloads must agree on every ASCII byte but NUL, so a shortcut for
        // plain bytes may not change the answer.
        EXPECT_EQ(item.TestCell(&cell), item.TestValue(&wide)) << b;
    }
}

}  // namespace
}  // namespace tovrel
