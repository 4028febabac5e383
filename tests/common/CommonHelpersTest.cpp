/*
 * Checks the shared helpers for trimming, XML escaping, code page 932, file writing, time stamps
 * and document identifiers. Wide results are compared through Show. The trimming and escaping
 * tests depend on nothing but their input, while NewDocumentId keeps counters for the life of the
 * process. The order of its calls therefore decides the expected numbers, and the two identifier
 * tests use different prefixes so as not to move each other's counters.
 */
#include <tovrel/platform/CodePage932.h>
#include "common/Stamps.h"
#include "common/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include <tovrel/platform/Utf8.h>
#include "../platform/TextShape.h"
#include "../platform/Utf16Show.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"

namespace tovrel {
namespace {

using test::Show;

TEST(CommonHelpersTest, TrimTextRemovesTrimCharactersAtBothEndsOnly) {
    struct Case {
        std::u16string text, trimmed;
    } cases[] = {
        {u"\u3000\t\n", u""},
        {u"  a b  ", u"a b"},
        {u"\r\n\f\vx\u3000y\u3000", u"x\u3000y"},
        {u"\u00A0x", u"\u00A0x"},  // a no-break space is not a trim character
        {u"", u""},
    };
    // Both forms are tried, the view and the null-terminated pointer. A null pointer, below,
    // counts as empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(Show(TrimText(std::u16string_view(c.text))), Show(c.trimmed));
        EXPECT_EQ(Show(TrimText(c.text.c_str())), Show(c.trimmed));
    }
    EXPECT_EQ(Show(TrimText(static_cast<const char16_t*>(nullptr))), "");
    const std::u16string text = u"  abc ";
    // The view points into the text, two characters in, so it is valid only as long as the text
    // is.
    const std::u16string_view view = TrimView(text);
    EXPECT_EQ(view.data(), text.data() + 2);  // no copy
    EXPECT_EQ(view.size(), 3u);
}

TEST(CommonHelpersTest, TrimTextAnsiWorksOnWholeCharacters) {
    // The bytes 81 40 are the full-width space, but 81 can also end a character and 40 is '@' on
    // its own. In 78 88 81 40 the characters are x, 88 81 and '@', so nothing is trimmed; a search
    // by bytes from the end would cut 88 81 in half. Literals are split before a and b because
    // these would be read as further hex digits.
    struct Case {
        std::string text, trimmed;
    } cases[] = {
        {"\x81\x40\t\n", ""},
        {" a b ", "a b"},
        {"\x81\x40\x81\x40"
         "a\x81\x40"
         "b\x81\x40 ",
         "a\x81\x40"
         "b"},
        {"x\x88\x81\x40", "x\x88\x81\x40"},  // a two-byte character, then '@'
        {"\x88\x81\x40\x81\x40", "\x88\x81\x40"},
        {"\x83\x20", "\x83"},  // 0x20 cannot follow a lead byte
        {"a\x81", "a\x81"},    // a cut lead byte is kept
        {"\xB1 ", "\xB1"},     // half-width katakana
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimTextAnsi(std::string_view(c.text)), c.trimmed) << c.text;
        EXPECT_EQ(TrimTextAnsi(c.text.c_str()), c.trimmed) << c.text;
    }
    EXPECT_EQ(TrimTextAnsi(static_cast<const char*>(nullptr)), "");
    const std::string text =
        "\x81\x40"
        "abc ";
    const std::string_view view = TrimAnsiView(text);
    EXPECT_EQ(view.data(), text.data() + 2);
    EXPECT_EQ(view, "abc");
}

TEST(CommonHelpersTest, XmlEscaping) {
    std::u16string target = u">";
    // The target already holds a ">", which stays unescaped: the function appends and leaves
    // earlier text alone.
    AppendXmlEscaped(u"A&B<\"C'>", target);
    EXPECT_EQ(Show(target), ">A&amp;B&lt;&quot;C&apos;&gt;");

    target.clear();
    // The limit counts characters of the source, not of the output: two of them, a and &, give
    // six. A limit beyond the end, as in the next call, takes the whole text.
    AppendXmlEscaped(u"a&bc", 2, target);
    EXPECT_EQ(Show(target), "a&amp;");
    target.clear();
    AppendXmlEscaped(u"ab", 10, target);
    EXPECT_EQ(Show(target), "ab");
    target.clear();
    AppendXmlEscaped(u"x\U0002000By", 2, target);  // never splits a pair
    EXPECT_EQ(Show(target), Show(u"x\U0002000B"));

    target.clear();
    AppendXmlEscapedAnsi("\x93\xfa<&", target);
    EXPECT_EQ(Show(target), Show(u"日&lt;&amp;"));
}

TEST(CommonHelpersTest, ConversionsUseTheCodePage) {
    // Code page 932 reads 81 60 as U+FF5E, the full-width tilde. The similar wave dash U+301C has
    // no place in it and becomes a question mark, so that character does not survive a round trip.
    EXPECT_EQ(Show(CodePage932::ToWide("\x81\x60\x5C")), Show(u"\uFF5E\\"));
    EXPECT_EQ(CodePage932::ToAnsi(u"\uFF5E\u301C"), "\x81\x60?");
}

TEST(CommonHelpersTest, WriteWholeFile) {
    test::TempDir dir;
    const std::u16string path = Utf8::ToUtf16(dir.Path("a.xml"));
    EXPECT_TRUE(FileSystem::WriteWholeFile(path, "<a/>", 4));
    EXPECT_TRUE(FileSystem::WriteWholeFile(path, "b", 1));
    // The folder "none" does not exist, and the write reports this by returning false.
    EXPECT_FALSE(FileSystem::WriteWholeFile(Utf8::ToUtf16(dir.Path("none/a.xml")), "b", 1));
}

TEST(CommonHelpersTest, DateTimeText) {
    using test::HasShape;
    // The clock moves, so the shape is checked and not the value, with 9 for a digit. Eight for
    // the date, six for the time and three for the milliseconds make 17.
    EXPECT_TRUE(HasShape(LocalTimeText("yyyyMMdd", "HHmmss", true), "99999999999999999"));
    EXPECT_TRUE(
        HasShape(LocalTimeText("yyyy'-'MM'-'dd", "HH':'mm':'ss", false), test::kLogStampShape));
    EXPECT_EQ(LocalTimeText(nullptr, nullptr, false), "");
    EXPECT_TRUE(HasShape(LocalTimeText(nullptr, nullptr, true), "999"));
}

TEST(CommonHelpersTest, CreationDate) {
    EXPECT_EQ(Show(CreationDay(u"20240131153045123")), "2024-01-31");
    EXPECT_EQ(Show(CreationDay(u"20240131")), "2024-01-31");
    // The day is whatever follows the sixth character, at most two, and may be cut short or empty.
    // Fewer than six characters is a failure.
    EXPECT_EQ(Show(CreationDay(u"2024013")), "2024-01-3");
    EXPECT_EQ(Show(CreationDay(u"202401")), "2024-01-");
    EXPECT_THROW(CreationDay(u"20240"), RunFailure);
}

TEST(CommonHelpersTest, IdentifiersCountWithinOneKey) {
    // The key is the stamp without its first two characters and its last digit, here
    // 24013115304512, and a count of at least three digits follows. Stamps ending in 123 and 129
    // so share a key and count on together.
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045123")), "P24013115304512001");
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045129")), "P24013115304512002");
    // Another form's document in between does not reset P's counter.
    EXPECT_EQ(Show(NewDocumentId(u"Q", u"20240131153045123")), "Q24013115304512001");
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045123")), "P24013115304512003");
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045234")), "P24013115304523001");
    // A stamp taken earlier but handed in later goes on counting on the
    // later key rather than starting an earlier key again.
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045123")), "P24013115304523002");
    // 997 calls take the numbers 3 to 999. The next one is 1000, which is written with four digits
    // and does not start again.
    for (int i = 3; i < 1000; ++i)
        NewDocumentId(u"P", u"20240131153045234");
    EXPECT_EQ(Show(NewDocumentId(u"P", u"20240131153045234")), "P240131153045231000");
    // A stamp of two characters leaves an empty key, which is still counted. One character is too
    // short and throws.
    EXPECT_EQ(Show(NewDocumentId(u"", u"20")), "001");
    EXPECT_EQ(Show(NewDocumentId(u"", u"20")), "002");
    EXPECT_EQ(Show(NewDocumentId(u"R", u"20240")), "R240001");
    EXPECT_THROW(NewDocumentId(u"P", u"2"), RunFailure);
}

// Runs side by side: threads of two forms, each taking its stamps from the
// clock, sometimes handing them in after another thread's later one.
TEST(CommonHelpersTest, IdentifiersNeverRepeatAcrossThreads) {
    constexpr int kThreads = 16;
    constexpr int kIdsEach = 400;
    // Sized before the threads start and not resized after, so each thread can add to its own list
    // without a lock.
    std::vector<std::vector<std::u16string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ids] {
            const std::u16string prefix = t % 2 == 0 ? u"TEG840" : u"TEG800";
            for (int i = 0; i < kIdsEach; ++i) {
                const std::u16string stamp =
                    CodePage932::ToWide(LocalTimeText("yyyyMMdd", "HHmmss", true));
                // About one time in seven the thread gives way between taking its stamp and
                // handing it in, so that another thread can come in with a later one.
                if (i % 7 == t % 7)
                    std::this_thread::yield();
                ids[t].push_back(NewDocumentId(prefix, stamp));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::u16string> all;
    for (const auto& own : ids)
        all.insert(own.begin(), own.end());
    // A set drops duplicates, so one repeated identifier would leave fewer than 16 times 400,
    // which is 6400.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kIdsEach));
}

}  // namespace
}  // namespace tovrel
