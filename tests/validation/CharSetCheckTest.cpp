/*
 * Pins down which characters each class accepts and which error a refusal gives. The rules are
 * tabulated on UTF-16 text with TestValue, then tried on record cells with CheckRecord, which also
 * fills the error collector. The last test ties TestCell on raw bytes to TestValue, so the two
 * must change together.
 */
#include "validation/CharSetCheck.h"

#include <gtest/gtest.h>

#include <tovrel/platform/CodePage932.h>
#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

TEST(CharSetCheckTest, EachClassAcceptsItsCharactersOnly) {
    struct Case {
        const char16_t* className;
        std::u16string value;
        int32_t expected;
    };
    // The error depends on the class, with HCD6000E for a class name that is unknown, wrong case
    // included. A sign passes only in first position: "+12" is accepted as nonNegativeInteger,
    // "1+2" is not, and "-" needs integer.
    const Case cases[] = {
        {u"latinString", u"Abc 1~\t\r\n", 0},
        {u"latinString", u"\u00E9", HCD6014E},
        {u"latinString", u"\uFF71", HCD6014E},  // half-width katakana
        {u"latinString", u"\x7F", HCD6014E},
        {u"alphaNumeric", u"azAZ09", 0},
        {u"alphaNumeric", u"a_b", HCD6065E},
        {u"alphaNumeric", u"a b", HCD6065E},
        {u"numeral", u"0123456789", 0},
        {u"numeral", u"", 0},
        {u"numeral", u"+1", HCD6037E},
        {u"numeral", u"\uFF11", HCD6037E},  // full-width digit
        {u"nonNegativeInteger", u"+12", 0},
        {u"nonNegativeInteger", u"+", 0},  // only characters are tested
        {u"nonNegativeInteger", u"007", 0},
        {u"nonNegativeInteger", u"-12", HCD6037E},
        {u"nonNegativeInteger", u"1+2", HCD6037E},
        {u"integer", u"-12", 0},
        {u"integer", u"-", 0},
        {u"integer", u"+12", 0},
        {u"integer", u"1-2", HCD6037E},
        {u"integer", u"--1", HCD6037E},
        {u"Numeral", u"1", HCD6000E},
        {u"", u"1", HCD6000E},
        {u"Numeral", u"", 0},  // an empty value passes under every class
    };
    for (const Case& c : cases) {
        // Fixed messages: the item's number is not used.
        CharSetCheck item(-1, HCD6023E, c.className);
        EXPECT_EQ(item.TestValue(&c.value), c.expected)
            << test::Narrow(c.className) << " " << test::Narrow(c.value);
    }
}

TEST(CharSetCheckTest, CellsAreTestedAfterConversion) {
    // The exact detail text is compared below, so entries left by an earlier test would break it.
    test::ResetCollector();
    auto records =
        test::Records(test::Line(3, {{2, "123"}, {3, "１２３"}}) + test::Line(3, {{3, "ｱ"}}), 3);
    // The item index counts from 0 and the columns in Line from 1, so index 1 reads the cell given
    // as 2.
    CharSetCheck numeral2(1, kNoError, u"numeral");
    CharSetCheck numeral3(2, kNoError, u"numeral");
    CharSetCheck latin3(2, kNoError, u"latinString");
    EXPECT_EQ(numeral2.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(numeral2.CheckRecord(records.get(), 1, tovrel::test::TestErrors()),
              kNoError);  // empty cell
    EXPECT_EQ(numeral3.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), HCD6037E);
    EXPECT_EQ(latin3.CheckRecord(records.get(), 1, tovrel::test::TestErrors()), HCD6014E);
    // Record index 0 and item index 2 appear as 00001 and 003. Only the two refusals are listed,
    // in the order they were checked.
    EXPECT_EQ(test::TakeDetail(), "00001-003-HCD6037E,00002-003-HCD6014E");

    const std::string leadByteOnly = "\x82";  // unmappable: refused
    EXPECT_EQ(latin3.TestCell(&leadByteOnly), HCD6014E);
}

// Cells of ASCII bytes are tested without conversion; the answers must be
// those of the converted text, in the first position and after it.
TEST(CharSetCheckTest, AsciiCellsAnswerAsTheirConversion) {
    for (const char16_t* className :
         {u"latinString", u"alphaNumeric", u"numeral", u"nonNegativeInteger", u"integer"}) {
        CharSetCheck item(-1, kNoError, className);
        for (int b = 1; b < 0x80; ++b) {
            // The byte is tried alone and after "1", which all five classes accept, so the second
            // answer depends on the byte's position: "+" passes as integer, "1+" does not.
            for (const std::string& cell :
                 {std::string(1, char(b)), "1" + std::string(1, char(b))}) {
                const std::u16string wide = CodePage932::ToWide(cell);
                // One UTF-16 unit per byte is the condition for skipping the conversion, so the
                // test stops here if it does not hold.
                ASSERT_EQ(wide.size(), cell.size());
                EXPECT_EQ(item.TestCell(&cell), item.TestValue(&wide))
                    << test::Narrow(className) << " " << b;
            }
        }
    }
}

}  // namespace
}  // namespace tovrel
