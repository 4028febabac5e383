#include <tovrel/platform/Utf8.h>

#include <gtest/gtest.h>

#include <string>

namespace tovrel {
namespace {

struct Case {
    std::u16string utf16;
    std::string utf8;
};

// Texts that cross the four-unit ASCII blocks at every offset.
TEST(Utf8Test, FromUtf16WritesEveryFormAndCountsWhatItWrites) {
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"abcdefgh", "abcdefgh"},
        {u"<A>\u00e9</A>", "<A>\xc3\xa9</A>"},
        {u"abcd\u3042efghi",
         "abcd\xe3\x81\x82"
         "efghi"},
        {u"a\u3042bcdefg\u00ff",
         "a\xe3\x81\x82"
         "bcdefg\xc3\xbf"},
        {u"xyz\U0001F600", "xyz\xf0\x9f\x98\x80"},
        {u"ab\xd800"
         "cdef",
         "ab\xef\xbf\xbd"
         "cdef"},  // lone high surrogate
        {u"\xdc00"
         "abcd",
         "\xef\xbf\xbd"
         "abcd"},                           // lone low surrogate
        {u"abc\xd83d", "abc\xef\xbf\xbd"},  // high surrogate at the end
        {u"\u007f\u0080\u07ff\u0800\uffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::FromUtf16(c.utf16), c.utf8);
        EXPECT_EQ(Utf8::LengthFromUtf16(c.utf16), c.utf8.size());
    }
}

TEST(Utf8Test, ToUtf16ReplacesInvalidSequencesAndReadsOnAfterThem) {
    const Case cases[] = {
        {u"abc\u3042", "abc\xe3\x81\x82"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"\ufffd"
         "a",
         "\xe3\x81"
         "a"},                          // cut sequence
        {u"\ufffd\ufffd", "\xc0\xaf"},  // overlong
        {u"\ufffd", "\xed\xa0\x80"},    // encoded surrogate
        {u"\ufffd"
         "b",
         "\xff"
         "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8::ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf8Test, SequenceLengthTellsWellFormedSequencesFromInvalidOnes) {
    struct SequenceCase {
        std::string_view text;
        size_t length;  // of the sequence at 0; 0 for an invalid one
    } cases[] = {
        {"a", 1},
        {"\xc2\x80", 2},
        {"\xef\xbf\xbd", 3},  // U+FFFD itself is well formed
        {"\xf4\x8f\xbf\xbf", 4},
        {"\x80", 0},              // stray continuation
        {"\xe3\x81", 0},          // cut
        {"\xe0\x80\xaf", 0},      // overlong
        {"\xed\xa0\x80", 0},      // surrogate
        {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xff", 0},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(Utf8::SequenceLength(c.text, 0), c.length) << c.text;
    EXPECT_TRUE(Utf8::IsValid("abc\xe3\x81\x82\xef\xbf\xbd"));
    EXPECT_TRUE(Utf8::IsValid(""));
    EXPECT_FALSE(Utf8::IsValid("abc\x82\xa0"));  // Shift_JIS bytes of a file name
}

}  // namespace
}  // namespace tovrel
