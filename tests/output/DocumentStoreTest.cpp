#include "output/DocumentStore.h"

#include <gtest/gtest.h>

#include <string>

#include <tovrel/platform/Utf8.h>

namespace tovrel {
namespace {

// A stored document is UTF-8; GetFirst/GetNext hand it out as UTF-16, the
// same text the decoder makes of it, whatever its characters and where
// they stand.
TEST(DocumentStoreTest, DocumentsAreHandedOutAsTheDecoderReadsThem) {
    const std::u16string texts[] = {
        u"",
        u"<a/>",
        u"国民年金",
        u"<WCB00010>山田　太郎</WCB00010>x",
        u"a\u00E9b\u0800c\U00020BB7d\uFFFDe",
        u"𠮷<b>𠮷</b>&amp;",
    };
    for (const std::u16string& text : texts) {
        StoredDocument document;
        document.xml = Utf8::FromUtf16(text);
        EXPECT_EQ(document.Utf16Xml(), text);
    }
    // Bytes no conversion of ours makes: as the decoder reads them.
    for (const char* bytes : {"abcdefgh\xE5\x9B", "\xC0\xAF<a>", "\xED\xA0\x80xyz",
                              "\xF4\x90\x80\x80", "\xE0\x80\x80", "12345678\x80", "\xF0\x9F\x98"}) {
        StoredDocument document;
        document.xml = bytes;
        EXPECT_EQ(document.Utf16Xml(), Utf8::ToUtf16(document.xml)) << bytes;
    }
}

}  // namespace
}  // namespace tovrel
