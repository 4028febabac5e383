#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

TEST(Utf8Test, RoundTripsEveryPlane) {
    const char16_t units[] = u"a\u00E9\u3042\uFF71\U0001F600\u0000z";
    const std::u16string text(units, sizeof units / sizeof units[0] - 1);
    const std::string utf8 = Utf8::FromUtf16(text);
    EXPECT_EQ(utf8, std::string("a\xC3\xA9\xE3\x81\x82\xEF\xBD\xB1\xF0\x9F\x98\x80", 14) + "z");
    EXPECT_EQ(Show(Utf8::ToUtf16(utf8)), Show(text));
}

TEST(Utf8Test, LoneSurrogatesBecomeReplacement) {
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(Utf8::FromUtf16(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(Utf8Test, InvalidSequencesBecomeReplacementWithoutSwallowingAscii) {
    struct Case {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"\xFF"
         "a",
         u"\uFFFDa"},
        {"\xC3"
         ",",
         u"\uFFFD,"},                     // cut sequence
        {"\xE3\x81", u"\uFFFD"},          // cut at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
        {"\x80", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Utf8::ToUtf16(c.utf8)), Show(c.wide));
}

}  // namespace
}  // namespace tovrel
