/*
 * Checks the BSTR functions and the holder that owns such a string: the memory layout, null
 * against empty, embedded NULs and release. Text is mostly compared through Show, which gives a
 * printable form when a check fails.
 */
#include <tovrel/platform/Bstr.h>

#include <gtest/gtest.h>

#include <cstring>

#include "Utf16Show.h"

namespace tovrel {
namespace {

using test::Show;

TEST(BstrTest, LayoutIsLengthPrefixedAndTerminated) {
    BSTR b = SysAllocString(u"abc");
    ASSERT_NE(b, nullptr);
    uint32_t prefix = 0;
    // The length sits in the four bytes before the pointer. Three units of two bytes each make 6.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 6u);  // bytes, not units
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[3], u'\0');
    SysFreeString(b);
}

TEST(BstrTest, NullAndEmpty) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(BstrText(nullptr), u"");
    // Unlike a null source, an empty one gives a real string of length 0, which has to be freed.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(BstrTest, KeepsEmbeddedNulsAndZeroFillsWithoutSource) {
    const char16_t units[] = {u'a', u'\0', u'b'};
    BstrHolder holder(SysAllocStringLen(units, 3));
    EXPECT_EQ(Show(holder.text()), Show(std::u16string(units, 3)));
    // With no source, the length alone decides: two units, both zero.
    BstrHolder blank(SysAllocStringLen(nullptr, 2));
    EXPECT_EQ(Show(blank.text()), Show(std::u16string(2, u'\0')));
}

TEST(BstrTest, HolderFreesOnReassignment) {
    BstrHolder holder(u"first");
    *holder.out() = BstrFromText(u"second");
    EXPECT_EQ(Show(holder.text()), "second");
    BstrHolder none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(Show(none.text()), "");
}

}  // namespace
}  // namespace tovrel
