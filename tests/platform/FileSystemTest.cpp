#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <tovrel/platform/Utf8.h>
#include "TestSupport.h"
#include "platform/ReadableFile.h"

namespace tovrel {
namespace {

// folder + "/" + prefix + one to four upper-case hexadecimal digits + ".TMP"
bool IsTemporaryName(const std::string& name, const std::string& folder,
                     const std::string& prefix) {
    const std::string head = folder + "/" + prefix;
    const std::string tail = ".TMP";
    if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    return !number.empty() && number.size() <= 4 &&
           number.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

std::u16string W(const std::string& utf8) {
    return Utf8::ToUtf16(utf8);
}

class FileSystemTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(FileSystemTest, ExistenceOfEveryKind) {
    const std::string file = dir_.Write("a.csv", "x");
    EXPECT_TRUE(FileSystem::PathExists(W(file)));
    EXPECT_FALSE(FileSystem::IsDirectory(W(file)));
    EXPECT_TRUE(FileSystem::PathExists(W(dir_.path().string())));
    EXPECT_TRUE(FileSystem::IsDirectory(W(dir_.path().string())));
    EXPECT_FALSE(FileSystem::PathExists(W(dir_.Path("missing"))));
    EXPECT_FALSE(FileSystem::PathExists(u""));
    const std::string dangling = dir_.Path("dangling");
    ASSERT_EQ(::symlink(dir_.Path("nowhere").c_str(), dangling.c_str()), 0);
    EXPECT_TRUE(FileSystem::PathExists(W(dangling)));
    EXPECT_FALSE(FileSystem::IsDirectory(W(dangling)));
    EXPECT_FALSE(FileSystem::PathExists(W(file) + std::u16string(1, u'\0') + u"x"));
}

TEST_F(FileSystemTest, ReadingRefusesWhatCannotBeOpenedAsAReadableFile) {
    const std::string folder = dir_.path().string();
    const std::string locked = dir_.Write("locked.csv", "secret");
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);  // refused for root as well
    for (const std::string& path : {folder, locked, dir_.Path("missing.csv")}) {
        EXPECT_FALSE(FileSystem::ReadableFileSize(W(path))) << path;
        EXPECT_FALSE(FileSystem::ReadWholeFile(W(path))) << path;
    }
    const std::string fifo = dir_.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(FileSystem::ReadWholeFile(W(fifo)));  // and does not block
}

TEST_F(FileSystemTest, ReadsSizeAndBytes) {
    const std::string bytes("a\0\x81\x40z", 5);
    const std::string file = dir_.Write("\xE6\x97\xA5\xE6\x9C\xAC.csv", bytes);  // UTF-8 name
    EXPECT_EQ(FileSystem::ReadableFileSize(W(file)), 5u);
    EXPECT_EQ(FileSystem::ReadWholeFile(W(file)), bytes);
    const std::string empty = dir_.Write("empty.csv", "");
    EXPECT_EQ(FileSystem::ReadableFileSize(W(empty)), 0u);
    EXPECT_EQ(FileSystem::ReadWholeFile(W(empty)), "");
}

TEST_F(FileSystemTest, WritesReplaceAndCreateNewIsExclusive) {
    const std::u16string path = W(dir_.Path("out.xml"));
    ASSERT_TRUE(FileSystem::WriteWholeFile(path, "long content", 12));
    ASSERT_TRUE(FileSystem::WriteWholeFile(path, "short", 5));
    EXPECT_EQ(FileSystem::ReadWholeFile(path), "short");
    EXPECT_TRUE(FileSystem::WriteWholeFile(path, nullptr, 0));
    EXPECT_EQ(FileSystem::ReadWholeFile(path), "");
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(dir_.Path("no/such/folder.xml")), "x", 1));
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(dir_.path().string()), "x", 1));

    const std::u16string fresh = W(dir_.Path("fresh"));
    EXPECT_TRUE(FileSystem::CreateNewFile(fresh));
    EXPECT_FALSE(FileSystem::CreateNewFile(fresh));
    EXPECT_TRUE(FileSystem::DeleteFile(fresh));
    EXPECT_FALSE(FileSystem::DeleteFile(fresh));
    EXPECT_FALSE(FileSystem::DeleteFile(W(dir_.path().string())));
}

// A link planted under a name is never followed: creates refuse it, moves
// and whole-file writes replace the link itself.
TEST_F(FileSystemTest, LinksUnderATargetNameAreReplacedNeverFollowed) {
    const std::string outside = dir_.Write("outside.txt", "keep");
    const std::string link = dir_.Path("target.xml");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    const std::string dangling = dir_.Path("dangling.xml");
    ASSERT_EQ(::symlink(dir_.Path("nowhere").c_str(), dangling.c_str()), 0);

    for (const std::string& name : {link, dangling}) {
        const CreatedFile created = FileSystem::Backend().CreateExclusive(W(name));
        EXPECT_EQ(created.outcome, CreateOutcome::kExists) << name;
        EXPECT_FALSE(created.file);
    }
    EXPECT_FALSE(FileSystem::CreateNewFile(W(dangling)));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("nowhere")));

    ASSERT_TRUE(FileSystem::WriteWholeFile(W(link), "new", 3));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadFileBytes(link), "new");
    EXPECT_EQ(test::ReadFileBytes(outside), "keep");

    const std::string staged = dir_.Write("staged.tmp", "moved");
    ASSERT_TRUE(FileSystem::MoveReplacing(W(staged), W(dangling)));
    EXPECT_EQ(test::ReadFileBytes(dangling), "moved");
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("nowhere")));
    EXPECT_FALSE(std::filesystem::exists(staged));
}

TEST_F(FileSystemTest, MovesReplaceFilesButNotFoldersOrReadOnlyFiles) {
    const std::string from = dir_.Write("from.tmp", "new");
    const std::string plain = dir_.Write("plain.xml", "old");
    const std::string readOnly = dir_.Write("readonly.xml", "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string folder = dir_.Path("folder.xml");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    EXPECT_FALSE(FileSystem::MoveReplacing(W(from), W(readOnly)));  // refused even for root
    EXPECT_FALSE(FileSystem::MoveReplacing(W(from), W(folder)));
    EXPECT_EQ(test::ReadFileBytes(readOnly), "old");
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(readOnly), "x", 1));
    ASSERT_TRUE(FileSystem::MoveReplacing(W(from), W(plain)));
    EXPECT_EQ(test::ReadFileBytes(plain), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
    // Nothing is left of the failed whole-file write.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("~tovrel-")) << entry.path();
}

TEST_F(FileSystemTest, MovesThatMustNotReplaceLeaveTakenNamesAlone) {
    const std::string from = dir_.Write("from.tmp", "new");
    const std::string taken = dir_.Write("taken.csv", "old");
    const std::string dangling = dir_.Path("dangling.csv");
    ASSERT_EQ(::symlink(dir_.Path("nowhere").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(taken)), CreateOutcome::kExists);
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dangling)), CreateOutcome::kExists);
    EXPECT_EQ(test::ReadFileBytes(taken), "old");
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dir_.Path("no/such"))), CreateOutcome::kFailed);
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dir_.Path("free.csv"))), CreateOutcome::kDone);
    EXPECT_EQ(test::ReadFileBytes(dir_.Path("free.csv")), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
}

TEST_F(FileSystemTest, TemporaryFilesAreFreshAndExclusive) {
    const std::u16string folder = W(dir_.path().string());
    std::optional<NamedFile> first = FileSystem::CreateTemporaryFile(folder);
    std::optional<NamedFile> second = FileSystem::CreateTemporaryFile(folder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path, second->path);
    const std::string name = std::filesystem::path(Utf8::FromUtf16(first->path)).filename();
    EXPECT_TRUE(name.starts_with("~tovrel-") && name.ends_with(".tmp")) << name;
    EXPECT_EQ(name.size(), std::string("~tovrel-").size() + 16 + 4);
    ASSERT_TRUE(first->file->Write("abc", 3));
    EXPECT_TRUE(first->file->Flush());
    EXPECT_TRUE(first->file->Close());
    EXPECT_FALSE(first->file->Close());
    EXPECT_FALSE(first->file->Write("d", 1));
    EXPECT_EQ(FileSystem::ReadWholeFile(first->path), "abc");
    EXPECT_FALSE(FileSystem::CreateTemporaryFile(W(dir_.Path("missing"))));
}

TEST_F(FileSystemTest, ExactReadsNoticeAFileThatChangedSize) {
    const std::string path = dir_.Write("data.csv", "0123456789");
    for (const int change : {-4, 0, 4}) {
        std::optional<ReadableFile> file = ReadableFile::Open(W(path));
        ASSERT_TRUE(file);
        const std::optional<uint64_t> size = file->Size();
        ASSERT_EQ(size, 10u);
        std::filesystem::resize_file(path, static_cast<uintmax_t>(int64_t{10} + change));
        std::string bytes(10, '\0');
        EXPECT_EQ(file->ReadExactly(bytes.data(), bytes.size()), change == 0) << change;
        std::filesystem::resize_file(path, 10);
    }
}

TEST_F(FileSystemTest, UniqueFilesAreNewAndNamedLikeWindowsTemporaryFiles) {
    const std::u16string folder = W(dir_.path().string());
    std::set<std::u16string> names;
    for (int i = 0; i < 20; ++i) {
        const std::optional<std::u16string> name = FileSystem::CreateUniqueFile(folder, u"prefix");
        ASSERT_TRUE(name);
        EXPECT_TRUE(IsTemporaryName(Utf8::FromUtf16(*name), dir_.path().string(), "pre"))
            << Utf8::FromUtf16(*name);
        EXPECT_EQ(FileSystem::ReadableFileSize(*name), 0u);
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), 20u);
    const std::optional<std::u16string> plain = FileSystem::CreateUniqueFile(folder + u"/", u"");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(IsTemporaryName(Utf8::FromUtf16(*plain), dir_.path().string(), ""));
    EXPECT_FALSE(FileSystem::CreateUniqueFile(W(dir_.Path("missing")), u""));
}

TEST_F(FileSystemTest, UniqueFileFailsInAFolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const std::string folder = dir_.Path("readonly");
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    EXPECT_FALSE(FileSystem::CreateUniqueFile(W(folder), u""));
}

TEST(FileSystemJoinTest, NeverDoublesTheSeparator) {
    struct Case {
        std::u16string folder, name, joined;
    } cases[] = {
        {u"/a", u"b.xml", u"/a/b.xml"},
        {u"/a/", u"b.xml", u"/a/b.xml"},
        {u"/a/", u"/b.xml", u"/a/b.xml"},
        {u"/", u"b", u"/b"},
        {u"", u"b", u"b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8::FromUtf16(FileSystem::Join(c.folder, c.name)), Utf8::FromUtf16(c.joined));
}

TEST(FileSystemTempTest, TempFolderFromTheEnvironment) {
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(FileSystem::TempFolderPath(), "/var/tmp/x/");
    ::setenv("TMPDIR", "/var/tmp/y/", 1);
    EXPECT_EQ(FileSystem::TempFolderPath(), "/var/tmp/y/");
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(FileSystem::TempFolderPath(), "/tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(FileSystem::TempFolderPath(), "/tmp/");
    if (saved)
        ::setenv("TMPDIR", restore.c_str(), 1);
}

}  // namespace
}  // namespace tovrel
