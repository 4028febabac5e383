/*
 * Checks the conversion between code page 932 bytes and UTF-16 in both directions, first at chosen
 * points and then over the whole two-byte table. Decoding can map several codes to one character,
 * while encoding has to pick one of them, so the tests keep exact round trips apart from those
 * that only return to the same character. Bytes builds the input, and Hex and Show make both sides
 * readable in a failure.
 */
#include <tovrel/platform/CodePage932.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

// Takes ints so that codes above 0x7F can be written plainly. The cast keeps the low eight bits
// whether char is signed or not.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    // Two digits, a space and the closing NUL fill the four chars exactly.
    char buf[4];
    // With a signed char, 0x81 would be widened to a negative int and print as FFFFFF81, cut short
    // by the buffer.
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

// One code and the character it stands for. The single char16_t limits the tables to characters
// that need no surrogate pair.
struct Mapping {
    std::string bytes;
    char16_t ch;
};

// Points of the Windows table that a generic Shift_JIS table gets wrong.
const std::vector<Mapping> kBothWays = {
    {Bytes({0x5C}), 0x005C},       {Bytes({0x7E}), 0x007E},       {Bytes({0x81, 0x5F}), 0xFF3C},
    {Bytes({0x81, 0x60}), 0xFF5E}, {Bytes({0x81, 0x61}), 0x2225}, {Bytes({0x81, 0x7C}), 0xFF0D},
    {Bytes({0x81, 0x91}), 0xFFE0}, {Bytes({0x81, 0x92}), 0xFFE1}, {Bytes({0x81, 0xCA}), 0xFFE2},
    {Bytes({0xA1}), 0xFF61},       {Bytes({0xDF}), 0xFF9F},       {Bytes({0xB1}), 0xFF71},
    {Bytes({0x87, 0x40}), 0x2460}, {Bytes({0x87, 0x54}), 0x2160}, {Bytes({0xFA, 0x40}), 0x2170},
    {Bytes({0xF0, 0x40}), 0xE000}, {Bytes({0xF0, 0x7E}), 0xE03E}, {Bytes({0xF0, 0x80}), 0xE03F},
    {Bytes({0xF0, 0xFC}), 0xE0BB}, {Bytes({0xF1, 0x40}), 0xE0BC}, {Bytes({0xF9, 0xFC}), 0xE757},
    {Bytes({0x81, 0x40}), 0x3000}, {Bytes({0x88, 0x9F}), 0x4E9C}, {Bytes({0xFC, 0x4B}), 0x9ED1},
};

TEST(CodePage932Test, WindowsPointsDecodeAndEncode) {
    for (const Mapping& m : kBothWays) {
        EXPECT_EQ(Show(CodePage932::ToWide(m.bytes)), Show(std::u16string(1, m.ch)))
            << Hex(m.bytes);
        EXPECT_EQ(Hex(CodePage932::ToAnsi(std::u16string(1, m.ch))), Hex(m.bytes))
            << std::hex << static_cast<int>(m.ch);
    }
    // Only decoded here, because this character does not encode back to the same bytes: the next
    // test expects FA 5C for U+7E8A.
    EXPECT_EQ(Show(CodePage932::ToWide(Bytes({0xED, 0x40}))), Show(u"\u7E8A"));
}

TEST(CodePage932Test, EncodingPicksTheWindowsCodeForDuplicates) {
    // The code that encoding must choose. U+2252, for example, is reached from both 81 E0 and 87
    // 90, and has to come out as 81 E0.
    const std::vector<Mapping> preferred = {
        {Bytes({0x81, 0xE0}), 0x2252}, {Bytes({0x81, 0xDF}), 0x2261}, {Bytes({0x81, 0xE7}), 0x222B},
        {Bytes({0x81, 0xE3}), 0x221A}, {Bytes({0x81, 0xDB}), 0x22A5}, {Bytes({0x81, 0xDA}), 0x2220},
        {Bytes({0x81, 0xE6}), 0x2235}, {Bytes({0x81, 0xBF}), 0x2229}, {Bytes({0x81, 0xBE}), 0x222A},
        {Bytes({0x81, 0xCA}), 0xFFE2}, {Bytes({0x87, 0x54}), 0x2160}, {Bytes({0x87, 0x5D}), 0x2169},
        {Bytes({0xFA, 0x40}), 0x2170}, {Bytes({0xFA, 0x49}), 0x2179}, {Bytes({0xFA, 0x55}), 0xFFE4},
        {Bytes({0xFA, 0x56}), 0xFF07}, {Bytes({0xFA, 0x57}), 0xFF02}, {Bytes({0xFA, 0x5C}), 0x7E8A},
        {Bytes({0x87, 0x82}), 0x2116}, {Bytes({0x87, 0x84}), 0x2121}, {Bytes({0x87, 0x8A}), 0x3231},
    };
    for (const Mapping& m : preferred)
        EXPECT_EQ(Hex(CodePage932::ToAnsi(std::u16string(1, m.ch))), Hex(m.bytes))
            << std::hex << static_cast<int>(m.ch);
    // The other codes of those characters still decode to them.
    EXPECT_EQ(Show(CodePage932::ToWide(Bytes({0x87, 0x90, 0x87, 0x9A, 0xEE, 0xF9, 0xFA, 0x54}))),
              Show(u"\u2252\u2235\uFFE2\uFFE2"));
    // FA 4A and EE EF are second codes too: U+2160 encodes as 87 54 and U+2170 as FA 40.
    EXPECT_EQ(Show(CodePage932::ToWide(Bytes({0xFA, 0x4A, 0xEE, 0xEF}))), Show(u"\u2160\u2170"));
}

// The count matters as much as the mark: a surrogate pair gives one, a lone half gives one, and
// two unmapped characters give two. A NUL inside the text is an ordinary character, which is why
// the last case states its lengths.
TEST(CodePage932Test, UnrepresentableCharactersBecomeOneQuestionMarkEach) {
    struct Case {
        std::u16string wide;
        std::string ansi;
    } cases[] = {
        {u"\u301C", "?"},                    // wave dash: only the full-width tilde maps
        {u"\u00A5\u203E", "??"},             // no best-fit mapping to 0x5C / 0x7E
        {u"a\U0002000Bb", "a?b"},            // a surrogate pair is one character
        {std::u16string(u"\xD800x"), "?x"},  // lone high surrogate
        {std::u16string(u"\xDC00"), "?"},    // lone low surrogate
        {u"\uFFFD", "?"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage932::ToAnsi(c.wide), c.ansi) << Show(c.wide);
}

// An invalid pair takes its second byte along only if that byte is a trail byte outside ASCII. So
// 85 9F gives a single U+FFFD, while 85 41 gives U+FFFD and then A. A comma after a stray lead
// byte survives, so a broken character cannot swallow the separator of a CSV field.
TEST(CodePage932Test, InvalidBytesBecomeReplacementWithoutSwallowingTheNext) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {Bytes({0x81}), u"\uFFFD"},  // lone lead byte at the end
        {Bytes({'a', 0x9F}), u"a\uFFFD"},
        {Bytes({0x81, ','}), u"\uFFFD,"},  // not a trail byte
        {Bytes({0x81, 0x7F, 'x'}), u"\uFFFD\x7Fx"},
        {Bytes({0xE0, 0xFD}), u"\uFFFD\uFFFD"},
        {Bytes({0x85, 'A', ','}), u"\uFFFDA,"},  // unmapped pair, ASCII second byte
        {Bytes({0x85, 0x9F, ','}), u"\uFFFD,"},  // unmapped pair
        {Bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF}), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {Bytes({0x81, 0x00}), std::u16string(u"\uFFFD\0", 2)},
        {std::string(), std::u16string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(CodePage932::ToWide(c.ansi)), Show(c.wide)) << Hex(c.ansi);
}

TEST(CodePage932Test, WholeTableRoundTrips) {
    int mapped = 0;
    int userDefined = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Skips 0xA0 to 0xDF, which lie between the two ranges of lead bytes.
        if (!CodePage932::IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // 0x7F is the one value between 0x40 and 0xFC that is no trail byte.
            if (trail == 0x7F)
                continue;
            const std::string bytes = Bytes({lead, trail});
            const std::u16string wide = CodePage932::ToWide(bytes);
            // Tested before the size, because an unmapped pair with an ASCII second byte decodes
            // to two units. The first unit exists in any case, since two bytes never decode to
            // nothing.
            if (wide[0] == 0xFFFD)
                continue;  // unmapped
            ASSERT_EQ(wide.size(), 1u) << Hex(bytes);
            ++mapped;
            // The private use area of Unicode. Lead bytes F0 to F9 with 188 trail bytes each fill
            // E000 to E757, which makes 1880 characters.
            if (wide[0] >= 0xE000 && wide[0] <= 0xF8FF)
                ++userDefined;
            const std::string back = CodePage932::ToAnsi(wide);
            // Either the same bytes or the preferred code of the same character.
            ASSERT_EQ(back.size(), 2u) << Hex(bytes);
            // Comparing bytes would fail for duplicates: 87 90 decodes to U+2252, which encodes as
            // 81 E0. Decoding once more must give U+2252 again.
            EXPECT_EQ(Show(CodePage932::ToWide(back)), Show(wide))
                << Hex(bytes) << " -> " << Hex(back);
        }
    }
    // JIS X 0208 6879, NEC row 13 83, NEC-selected IBM 374, IBM 388, user area 1880.
    EXPECT_EQ(mapped, 6879 + 83 + 374 + 388 + 1880);
    // The user area maps one to one, so its count is exact and is also the last term of the sum
    // above, 9604 in all.
    EXPECT_EQ(userDefined, 1880);
    // Single bytes have no duplicates, so ASCII and then the half-width katakana must come back as
    // the very same byte.
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(CodePage932::ToAnsi(CodePage932::ToWide(Bytes({b}))), Bytes({b}));
    for (int b = 0xA1; b <= 0xDF; ++b)
        EXPECT_EQ(CodePage932::ToAnsi(CodePage932::ToWide(Bytes({b}))), Bytes({b}));
}

TEST(CodePage932Test, AnsiSizeIsTheSizeOfTheConversion) {
    std::u16string every;
    // The counter is wider than char16_t, which would wrap to 0 after 0xFFFF and never end the
    // loop. In rising order DBFF is followed by DC00, so the text holds one valid surrogate pair
    // amid lone halves.
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        every.push_back(static_cast<char16_t>(c));
    EXPECT_EQ(CodePage932::AnsiSize(every), CodePage932::ToAnsi(every).size());
    // Surrogates where counting could go astray: a pair, two high halves in a row, the halves in
    // the wrong order, and a high half with nothing after it.
    for (const std::u16string& wide :
         {std::u16string(), std::u16string(u"a\U0002000Bb"), std::u16string(u"\xD800\xD800"),
          std::u16string(u"\xDC00\xD800"), std::u16string(u"x\xD800"),
          std::u16string(u"山田　ｶﾅ\u301C")})
        EXPECT_EQ(CodePage932::AnsiSize(wide), CodePage932::ToAnsi(wide).size()) << Show(wide);
}

TEST(CodePage932Test, LeadBytes) {
    for (int b = 0; b < 256; ++b) {
        // Two ranges, 31 and 29 values, with the single-byte katakana between them.
        const bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(CodePage932::IsLeadByte(static_cast<unsigned char>(b)), expected) << b;
    }
}

TEST(CodePage932Test, ConvertsJapaneseTextAndReplacesTheOutput) {
    const std::u16string text = u"生命保険料控除証明書,ｶﾅ,\\~";
    const std::string ansi = CodePage932::ToAnsi(text);
    EXPECT_EQ(Show(CodePage932::ToWide(ansi)), Show(text));
    // The forms with an output argument must replace what it holds. The second old text is longer
    // than its result, so a leftover tail would show.
    std::u16string wide = u"old content";
    CodePage932::ToWide(ansi, wide);
    EXPECT_EQ(Show(wide), Show(text));
    std::string narrow = "old content that is longer";
    CodePage932::ToAnsi(u"ab", narrow);
    EXPECT_EQ(narrow, "ab");
}

}  // namespace
}  // namespace tovrel
