/*
 * Checks how ReadDefinitionBytes turns a path into bytes: content ends before the first zero byte,
 * and a file that cannot be opened or is too large ends in RunFailure with a message in the log.
 * The files are written into a temporary directory, either a TempDir or the one a LogCapture
 * gives. The size test also counts read calls through FaultyFileSystem, so a refusal that came
 * only after reading would fail it.
 */
#include "definition/ReadDefinitionBytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "FaultyFileSystem.h"
#include "TestSupport.h"

namespace tovrel {
namespace {

std::u16string W(const std::string& s) {
    return Utf8::ToUtf16(s);
}

TEST(ReadDefinitionBytesTest, ReturnsTheBytesUpToTheFirstZero) {
    test::TempDir dir;
    // The bytes 0x93 0xFA are not valid UTF-8, so getting them back unchanged shows that no
    // decoding happens at this stage.
    EXPECT_EQ(ReadDefinitionBytes(W(dir.Write("a.xml", "<a>\x93\xfa</a>"))), "<a>\x93\xfa</a>");
    // The explicit length 5 keeps the zero and "cd" in the string; built from the literal alone it
    // would already end at "ab".
    EXPECT_EQ(ReadDefinitionBytes(W(dir.Write("z.xml", std::string("ab\0cd", 5)))), "ab");
    EXPECT_EQ(ReadDefinitionBytes(W(dir.Write("e.xml", ""))), "");
}

TEST(ReadDefinitionBytesTest, ThrowsAndLogsWhenTheFileCannotBeOpened) {
    test::LogCapture log;
    const std::string locked = log.dir().Write("locked.xml", "<a/>");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Three different reasons for a failed open: no such file, a directory, and a file without
    // read permission. The count of 3 below depends on this list.
    for (const std::string& path :
         {log.dir().Path("missing.xml"), log.dir().path().string(), locked}) {
        EXPECT_THROW(ReadDefinitionBytes(W(path)), RunFailure) << path;
    }
    const std::string content = log.Content();
    // The log is searched as code page 932 bytes, so the UTF-8 literal goes through UTF-16 into
    // that encoding first.
    const std::string message =
        CodePage932::ToAnsi(W("プロパティファイルオープンエラーが発生しました。"));
    size_t count = 0;
    for (size_t at = content.find(message); at != std::string::npos;
         at = content.find(message, at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_NE(content.find(" ReadDefinitionBytes--\n"), std::string::npos);
}

// A file larger than any definition (a comment of hundreds of MB, say) is
// refused on its size: not one byte of it is read.
TEST(ReadDefinitionBytesTest, AFileLargerThanTheLimitIsRefusedUnread) {
    test::LogCapture log;
    // The two tags take 7 bytes, so this body is exactly kMaxDefinitionBytes long and still
    // accepted; the one extra space below puts the second file one byte over.
    const std::string body = "<a>" + std::string(kMaxDefinitionBytes - 7, ' ') + "</a>";
    const std::string largest = log.dir().Write("largest.xml", body);
    const std::string larger = log.dir().Write("larger.xml", body + " ");
    EXPECT_EQ(ReadDefinitionBytes(W(largest)).size(), kMaxDefinitionBytes);

    test::FaultyFileSystem files;
    int reads = 0;
    // Hooked in only after the largest file has been read, so the counter covers the refused file
    // alone.
    files.before = [&reads](const test::FileCallInfo& info) {
        reads += info.call == test::FileCall::kRead ? 1 : 0;
    };
    EXPECT_THROW(ReadDefinitionBytes(W(larger)), RunFailure);
    EXPECT_EQ(reads, 0);
    EXPECT_NE(log.Content().find(CodePage932::ToAnsi(
                  W("定義体のファイルサイズが上限(4194304バイト)を超えています。"))),
              std::string::npos);
}

}  // namespace
}  // namespace tovrel
