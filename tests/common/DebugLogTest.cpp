/*
 * Checks the debug log through the file it writes in a LogCapture's folder. A record is a header
 * with time stamp and method, the message if there is one, and the source position, closed by an
 * empty line. WithoutStamps first makes the text comparable between runs; SplitRecords can then
 * cut it into records, which are sorted where the order of threads is open. Message text arrives
 * as UTF-8 or UTF-16 and is stored in code page 932.
 */
#include "common/DebugLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "../platform/TextShape.h"
#include "TestSupport.h"
#include "common/LogMessages.h"
#include "platform/LocalTime.h"

namespace tovrel {
namespace {

// Goes by way of UTF-16, which is what the code page conversion takes.
std::string Sjis(const char* utf8) {
    return CodePage932::ToAnsi(Utf8::ToUtf16(utf8));
}

// The record headers with their time stamps replaced by STAMP.
std::string WithoutStamps(const std::string& content) {
    std::string out;
    size_t pos = 0;
    const size_t stamp = test::kLogStampShape.size();
    while (pos < content.size()) {
        // A stamp is replaced only after "--" at the start of a line and only if its shape fits,
        // so the "--" that closes a header is copied like other text. When the two dashes match,
        // pos + 2 is at most the size, so substr cannot throw.
        const bool lineStart = pos == 0 || content[pos - 1] == '\n';
        if (lineStart && content.compare(pos, 2, "--") == 0 &&
            test::HasShape(std::string_view(content).substr(pos + 2, stamp),
                           test::kLogStampShape)) {
            out += "--STAMP";
            pos += 2 + stamp;
        } else {
            out.push_back(content[pos++]);
        }
    }
    return out;
}

std::vector<std::string> SplitRecords(const std::string& content) {
    std::vector<std::string> records;
    size_t start = 0;
    // The empty line is dropped from the record. "a\n\nb\n\n" gives a and b, and start then equals
    // the size, so no tail is added. A message with an empty line of its own would be cut in two.
    for (size_t end; (end = content.find("\n\n", start)) != std::string::npos; start = end + 2)
        records.push_back(content.substr(start, end - start));
    if (start != content.size())
        records.push_back(content.substr(start));  // a torn tail
    return records;
}

TEST(DebugLogTest, LogPathIsTodaysFileInTheTemporaryFolder) {
    test::LogCapture log;
    const std::string expected = log.dir().path().string() + "/_QLV_TOVREL_" +
                                 LocalTime::FormatDate("yyyyMMdd", LocalTime::Now()) + ".log";
    EXPECT_EQ(log.path(), expected);
}

TEST(DebugLogTest, RecordsWithAndWithoutMessage) {
    test::LogCapture log;
    DebugLog::Write("src/component/A.cpp", 42, "Converter::CsvCheckToDeduction",
                    logmsg::kInvalidPointer);
    // A null message leaves its line out altogether, rather than writing an empty one.
    DebugLog::Write("src/b.cpp", 7, "CsvSource::ReadFile", static_cast<const char*>(nullptr));
    // The first character is 95 5C in code page 932, and its second byte is the backslash. The
    // expected text shows that this byte is written as it is, and that the wave dash, which has no
    // place there, becomes a question mark.
    DebugLog::Write("src/c.cpp", 8, "X::Y", std::u16string(u"\u8868\u301C"));
    const std::string expected = "--STAMP Converter::CsvCheckToDeduction--\n" +
                                 Sjis(logmsg::kInvalidPointer) +
                                 "\n[File:src/component/A.cpp Line:42]\n\n"
                                 "--STAMP CsvSource::ReadFile--\n"
                                 "[File:src/b.cpp Line:7]\n\n"
                                 "--STAMP X::Y--\n\x95\\?\n[File:src/c.cpp Line:8]\n\n";
    EXPECT_EQ(WithoutStamps(log.Content()), expected);
}

TEST(DebugLogTest, NullFileOrMethodWritesNothing) {
    test::LogCapture log;
    DebugLog::Write(nullptr, 1, "A::B", "x");
    DebugLog::Write("a.cpp", 1, nullptr, "x");
    // Not even an empty file may appear.
    EXPECT_FALSE(std::filesystem::exists(log.path()));
}

TEST(DebugLogTest, LogIsPrivateAndNeverFollowsALink) {
    test::LogCapture log;
    DebugLog::Write("a.cpp", 1, "A::B", "x");
    struct stat st {};
    ASSERT_EQ(::stat(log.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(::unlink(log.path().c_str()), 0);
    const std::string victim = log.dir().Write("victim", "untouched");
    ASSERT_EQ(::symlink(victim.c_str(), log.path().c_str()), 0);
    // The log's name is now a link to another file. The record has to be given up: the target
    // keeps its text, and the link is not replaced by a new log either.
    DebugLog::Write("a.cpp", 2, "A::B", "x");
    EXPECT_EQ(test::ReadFileBytes(victim), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(log.path()));
}

TEST(DebugLogTest, RecordsOfThreadsNeverInterleave) {
    test::LogCapture log;
    // Long messages make it likelier that a record written in several pieces would be mixed with
    // another thread's.
    const std::string longMessage(3000, 'm');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &longMessage] {
            const std::string method = "T" + std::to_string(t) + "::Run";
            for (int i = 0; i < 50; ++i)
                DebugLog::Write("t.cpp", i, method.c_str(), longMessage.c_str());
        });
    for (std::thread& t : threads)
        t.join();
    const std::string content = log.Content();
    std::vector<std::string> expected;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
            expected.push_back("--STAMP T" + std::to_string(t) + "::Run--\n" + longMessage +
                               "\n[File:t.cpp Line:" + std::to_string(i) + "]");
    std::vector<std::string> records = SplitRecords(WithoutStamps(content));
    // The threads finish in any order, so both lists are sorted. Method and line number make each
    // of the 400 records different, and a lost or doubled one would show.
    std::sort(expected.begin(), expected.end());
    std::sort(records.begin(), records.end());
    // Compared as a bool, so a failure does not print 400 records of 3000 characters.
    EXPECT_TRUE(records == expected);  // every record whole, nothing torn or mixed
}

TEST(DebugLogTest, OffWithoutTheVariable) {
    // In this style the child starts the test program anew instead of continuing from a fork, so
    // the log's set-up at load runs again. The variables must be changed before EXPECT_EXIT,
    // because the child inherits them. Its exit status is the result: 0 only if the log has no
    // path and the folder stayed empty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::unsetenv("TOVREL_OUTPUT");
    test::TempDir dir;
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    // A fresh process, whose load-time set-up finds no variable.
    EXPECT_EXIT(
        {
            DebugLog::Init();
            DebugLog::Write("a.cpp", 1, "A::B", logmsg::kUnexpected);
            const bool off = DebugLog::LogPath().empty() && std::filesystem::is_empty(dir.path());
            std::exit(off ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tovrel
