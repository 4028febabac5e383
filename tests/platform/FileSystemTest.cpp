/*
 * Checks the file system layer against a real temporary folder: what counts as existing, reading,
 * whole-file writes, moves with and without replacing, temporary names and work inside an opened
 * folder. The layer takes UTF-16 paths, while the tests prepare and inspect files through POSIX
 * calls and std::filesystem, so a result is not judged by the code that made it. Much of it
 * concerns links, modes and ownership, and some cases run only as root or only as another user.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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
    // The length comes first: it keeps the subtraction for the tail from wrapping below zero, and
    // keeps head and tail from sharing characters. A name of exactly head and tail passes here and
    // is refused below for its empty number.
    if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    // What lies between head and tail: for the prefix "pre", a file named preA3F.TMP leaves A3F.
    const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    return !number.empty() && number.size() <= 4 &&
           number.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Bridges the UTF-8 paths of the POSIX calls and the UTF-16 paths of the layer under test.
std::u16string W(const std::string& utf8) {
    return Utf8::ToUtf16(utf8);
}

// Gives each test a folder of its own, so tests can use the same file names without meeting.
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
    // The link itself counts, not its target: the name is taken even though it leads nowhere.
    EXPECT_TRUE(FileSystem::PathExists(W(dangling)));
    EXPECT_FALSE(FileSystem::IsDirectory(W(dangling)));
    // A C call would stop at the NUL and find a.csv. The path has to be refused whole.
    EXPECT_FALSE(FileSystem::PathExists(W(file) + std::u16string(1, u'\0') + u"x"));
}

TEST_F(FileSystemTest, ReadingRefusesWhatCannotBeOpenedAsAReadableFile) {
    const std::string folder = dir_.path().string();
    const std::string locked = dir_.Write("locked.csv", "secret");
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);  // refused for root as well
    // A folder, a file without read permission and a missing file all look the same to the caller:
    // no value, both for the size and for the bytes.
    for (const std::string& path : {folder, locked, dir_.Path("missing.csv")}) {
        EXPECT_FALSE(FileSystem::ReadableFileSize(W(path))) << path;
        EXPECT_FALSE(FileSystem::ReadWholeFile(W(path))) << path;
    }
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a reader
    // that opened it that way would hang the test.
    const std::string fifo = dir_.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(FileSystem::ReadWholeFile(W(fifo)));  // and does not block
}

TEST_F(FileSystemTest, ReadsSizeAndBytes) {
    // The explicit length is needed because the second byte is a NUL. The bytes also are not valid
    // UTF-8, so any conversion on the way would change them.
    const std::string bytes("a\0\x81\x40z", 5);
    const std::string file = dir_.Write("\xE6\x97\xA5\xE6\x9C\xAC.csv", bytes);  // UTF-8 name
    // The optional is compared directly, so this checks both that there is a value and that it is
    // 5.
    EXPECT_EQ(FileSystem::ReadableFileSize(W(file)), 5u);
    EXPECT_EQ(FileSystem::ReadWholeFile(W(file)), bytes);
    const std::string empty = dir_.Write("empty.csv", "");
    // An empty file gives the value 0 and the empty string, which differ from the missing value of
    // a failed read.
    EXPECT_EQ(FileSystem::ReadableFileSize(W(empty)), 0u);
    EXPECT_EQ(FileSystem::ReadWholeFile(W(empty)), "");
}

TEST_F(FileSystemTest, WritesReplaceAndCreateNewIsExclusive) {
    const std::u16string path = W(dir_.Path("out.xml"));
    ASSERT_TRUE(FileSystem::WriteWholeFile(path, "long content", 12));
    // Shorter than the first content, so a file that was overwritten but not cut would still end
    // in the old bytes.
    ASSERT_TRUE(FileSystem::WriteWholeFile(path, "short", 5));
    EXPECT_EQ(FileSystem::ReadWholeFile(path), "short");
    // A null pointer is accepted together with length 0, and empties the file.
    EXPECT_TRUE(FileSystem::WriteWholeFile(path, nullptr, 0));
    EXPECT_EQ(FileSystem::ReadWholeFile(path), "");
    // Missing parent folders are not created on the way.
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(dir_.Path("no/such/folder.xml")), "x", 1));
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(dir_.path().string()), "x", 1));

    const std::u16string fresh = W(dir_.Path("fresh"));
    EXPECT_TRUE(FileSystem::CreateNewFile(fresh));
    // The second call must fail although the file is empty and would be easy to take over: only
    // one caller may create a name.
    EXPECT_FALSE(FileSystem::CreateNewFile(fresh));
    EXPECT_TRUE(FileSystem::DeleteFile(fresh));
    EXPECT_FALSE(FileSystem::DeleteFile(fresh));
    // Files only: an existing folder is refused.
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

    // One link with a target and one without. An existence check that follows links would call the
    // second name free.
    for (const std::string& name : {link, dangling}) {
        const CreatedFile created = FileSystem::Backend().CreateExclusive(W(name));
        EXPECT_EQ(created.outcome, CreateOutcome::kExists) << name;
        EXPECT_FALSE(created.file);
    }
    EXPECT_FALSE(FileSystem::CreateNewFile(W(dangling)));
    // Creating through the dangling link would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("nowhere")));

    ASSERT_TRUE(FileSystem::WriteWholeFile(W(link), "new", 3));
    // The name now holds a regular file, and the file the link pointed to keeps its own bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadFileBytes(link), "new");
    EXPECT_EQ(test::ReadFileBytes(outside), "keep");

    // The same for a move: the dangling link gives way to the moved file, and nothing appears
    // where it pointed.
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

    // A plain rename asks only for write permission on the folder and would replace a file of mode
    // 0444. Refusing it takes a look at the mode of the target.
    EXPECT_FALSE(FileSystem::MoveReplacing(W(from), W(readOnly)));  // refused even for root
    EXPECT_FALSE(FileSystem::MoveReplacing(W(from), W(folder)));
    EXPECT_EQ(test::ReadFileBytes(readOnly), "old");
    EXPECT_FALSE(FileSystem::WriteWholeFile(W(readOnly), "x", 1));
    // Works only if both refused moves left the source where it was.
    ASSERT_TRUE(FileSystem::MoveReplacing(W(from), W(plain)));
    EXPECT_EQ(test::ReadFileBytes(plain), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
    // Nothing is left of the failed whole-file write.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("~tovrel-")) << entry.path();
}

// lstat looks at a link itself rather than at its target. A failed call gives 07777, a mode that
// no test here expects.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// A file that replaces another takes over its permissions (a private
// document stays private), and its group where the caller may set it.
TEST_F(FileSystemTest, AReplacementKeepsTheModeAndGroupOfTheFileItReplaces) {
    // Each mode lets the owner write, since a read-only target would be refused. None equals the
    // 0666 of the source, so keeping the source's mode would be noticed.
    for (const mode_t mode : {0600, 0640, 0664, 0200}) {
        const std::string from = dir_.Write("from.tmp", "new");
        ASSERT_EQ(::chmod(from.c_str(), 0666), 0);
        const std::string target = dir_.Write("target.xml", "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(FileSystem::MoveReplacing(W(from), W(target))) << std::oct << mode;
        EXPECT_EQ(ModeOf(target), mode) << std::oct << mode;
        EXPECT_EQ(test::ReadFileBytes(target), "new");
    }
    // A link under the name is replaced as it was: no mode to hand on.
    const std::string from = dir_.Write("from.tmp", "new");
    ASSERT_EQ(::chmod(from.c_str(), 0644), 0);
    const std::string link = dir_.Path("link.xml");
    // The link points at the very file that is then moved over it. Afterwards link.xml is a
    // regular file with the source's 0644, not the mode of the link.
    ASSERT_EQ(::symlink(from.c_str(), link.c_str()), 0);
    ASSERT_TRUE(FileSystem::MoveReplacing(W(from), W(link)));
    EXPECT_EQ(ModeOf(link), 0644u);

    // The rest needs chown to a foreign group, so a run as another user ends here with the mode
    // checks done.
    if (::geteuid() != 0)
        return;  // only root can give the old file a group it is not in
    constexpr gid_t kOtherGroup = 54321;
    const std::string moved = dir_.Write("from.tmp", "new");
    const std::string grouped = dir_.Write("grouped.xml", "old");
    // An owner of -1 leaves the owner as it is and changes the group alone.
    ASSERT_EQ(::chown(grouped.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
    ASSERT_EQ(::chmod(grouped.c_str(), 0640), 0);
    ASSERT_TRUE(FileSystem::MoveReplacing(W(moved), W(grouped)));
    struct stat st {};
    ASSERT_EQ(::stat(grouped.c_str(), &st), 0);
    // The source was created with another group, so this one was taken over from the old file
    // along with its mode.
    EXPECT_EQ(st.st_gid, kOtherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Root passes every permission check; it still replaces only files the
// mode bits would let it write, so that a run as root never overwrites a
// user's file the user could not have had overwritten by another user.
TEST_F(FileSystemTest, RootReplacesOnlyFilesItsClassMayWrite) {
    // Only root can hand files to another owner, and only for root do the mode bits not already
    // decide.
    if (::geteuid() != 0)
        GTEST_SKIP() << "root only";
    constexpr uid_t kOtherUser = 54321;
    constexpr gid_t kOtherGroup = 54321;
    // One class of mode bits decides: the owner's if root owns the file, else the group's if it
    // belongs to root's group, else the others'. With 0646 and group 0, the group digit 4 refuses
    // the move although the others' digit 6 would allow it.
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {kOtherUser, kOtherGroup, 0644, false},  // another user's file
        {kOtherUser, kOtherGroup, 0600, false},
        {kOtherUser, kOtherGroup, 0666, true},  // writable by everyone
        {kOtherUser, 0, 0664, true},            // writable by root's group
        {kOtherUser, 0, 0646, false},           // the group's bits decide, not the others'
        {0, kOtherGroup, 0644, true},           // root's own file
        {0, kOtherGroup, 0464, false},          // root's own, the owner's bits decide
    };
    for (const Case& c : cases) {
        // The mode appears in decimal in the trace: 0644 reads as 420.
        SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.group) + " " +
                     std::to_string(c.mode));
        const std::string from = dir_.Write("from.tmp", "new");
        const std::string target = dir_.Write("target.xml", "old");
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        EXPECT_EQ(FileSystem::MoveReplacing(W(from), W(target)), c.replaced);
        EXPECT_EQ(test::ReadFileBytes(target), c.replaced ? "new" : "old");
        // A refused move must leave the source in place, and a successful one must take it away.
        EXPECT_EQ(std::filesystem::exists(from), !c.replaced);
        // The next case then starts with a new target instead of one that still carries this
        // case's owner and mode.
        std::filesystem::remove(target);
    }
}

// The calls in an opened folder stay in it when its path is renamed and a
// link to another folder is put under the old name.
TEST_F(FileSystemTest, AnOpenedFolderIsWorkedInWhateverHappensToItsPath) {
    const std::string folder = dir_.Path("out");
    const std::string moved = dir_.Path("moved");
    const std::string elsewhere = dir_.Path("elsewhere");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    dir_.Write("out/old.xml", "old");
    // From here on the handle, not the path, decides which folder is worked in.
    std::unique_ptr<FolderHandle> handle = FileSystem::OpenFolder(W(folder));
    ASSERT_TRUE(handle);
    EXPECT_TRUE(FileSystem::NamesFolder(*handle, W(folder)));
    // Neither a file nor a missing path can be opened as a folder.
    EXPECT_FALSE(FileSystem::OpenFolder(W(dir_.Write("file", "x"))));
    EXPECT_FALSE(FileSystem::OpenFolder(W(dir_.Path("missing"))));

    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    // The old path now leads to elsewhere. Any call that looked the path up again would work
    // there, and the last check of this test would find its files.
    ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
    // Compares the folder the path leads to now with the one held open, so the old path no longer
    // matches and the new one does.
    EXPECT_FALSE(FileSystem::NamesFolder(*handle, W(folder)));
    EXPECT_TRUE(FileSystem::NamesFolder(*handle, W(moved)));

    // The two kinds of access differ in who may open the new file: the second gets mode 0600,
    // checked below.
    std::optional<NamedFile> plain =
        FileSystem::CreateTemporaryFileIn(*handle, NewFileAccess::kPlain);
    std::optional<NamedFile> owner =
        FileSystem::CreateTemporaryFileIn(*handle, NewFileAccess::kOwnerOnly);
    ASSERT_TRUE(plain && owner);
    EXPECT_TRUE(Utf8::FromUtf16(plain->path).starts_with("~tovrel-"));
    // Here the path is a bare name, meaningful only together with the handle, whereas
    // CreateTemporaryFile gives a path that can be used alone.
    EXPECT_EQ(plain->path.find(u'/'), std::u16string::npos);
    ASSERT_TRUE(plain->file->Write("doc", 3) && plain->file->Close());
    ASSERT_TRUE(owner->file->Close());
    // Looked up under the new path, which shows that the file was made in the renamed folder.
    EXPECT_EQ(ModeOf(moved + "/" + Utf8::FromUtf16(owner->path)), 0600u);
    EXPECT_TRUE(FileSystem::IsRegularFileIn(*handle, u"old.xml"));
    EXPECT_FALSE(FileSystem::IsRegularFileIn(*handle, u"missing.xml"));

    EXPECT_TRUE(FileSystem::MoveReplacingIn(*handle, plain->path, u"old.xml"));
    // Refused because old.xml has just been put there. The source stays, so the delete that
    // follows still finds it.
    EXPECT_EQ(FileSystem::MoveNoReplaceIn(*handle, owner->path, u"old.xml"),
              CreateOutcome::kExists);
    EXPECT_TRUE(FileSystem::DeleteFileIn(*handle, owner->path));
    // The name is gone after the first delete, and deleting nothing counts as a failure.
    EXPECT_FALSE(FileSystem::DeleteFileIn(*handle, owner->path));
    // Names that would reach another folder are refused.
    for (const std::u16string name : {u"../file", u"..", u".", u"", u"a/b"})
        EXPECT_EQ(
            FileSystem::Backend().CreateExclusiveIn(*handle, name, NewFileAccess::kPlain).outcome,
            CreateOutcome::kFailed)
            << Utf8::FromUtf16(name);

    // Exactly one file is left: old.xml with the bytes of the moved temporary file. The second
    // temporary file was deleted, and no refused name left anything.
    EXPECT_EQ(test::FolderSnapshot(moved),
              (std::map<std::string, std::string>{{"old.xml", "doc"}}));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(FileSystemTest, MovesThatMustNotReplaceLeaveTakenNamesAlone) {
    const std::string from = dir_.Write("from.tmp", "new");
    const std::string taken = dir_.Write("taken.csv", "old");
    const std::string dangling = dir_.Path("dangling.csv");
    ASSERT_EQ(::symlink(dir_.Path("nowhere").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(taken)), CreateOutcome::kExists);
    // A dangling link holds its name as firmly as a file does, although an existence check that
    // follows it would find nothing.
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dangling)), CreateOutcome::kExists);
    EXPECT_EQ(test::ReadFileBytes(taken), "old");
    // The outcomes stay apart: kExists means that the name is taken, kFailed that the move could
    // not be made at all, here for want of the folder.
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dir_.Path("no/such"))), CreateOutcome::kFailed);
    // The source has survived three refused moves and can still be moved to a free name.
    EXPECT_EQ(FileSystem::MoveNoReplace(W(from), W(dir_.Path("free.csv"))), CreateOutcome::kDone);
    EXPECT_EQ(test::ReadFileBytes(dir_.Path("free.csv")), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
}

TEST_F(FileSystemTest, TemporaryFilesAreFreshAndExclusive) {
    const std::u16string folder = W(dir_.path().string());
    std::optional<NamedFile> first = FileSystem::CreateTemporaryFile(folder);
    std::optional<NamedFile> second = FileSystem::CreateTemporaryFile(folder);
    ASSERT_TRUE(first && second);
    // Both files are open at once, so the second call had to find a name other than the first.
    EXPECT_NE(first->path, second->path);
    const std::string name = std::filesystem::path(Utf8::FromUtf16(first->path)).filename();
    EXPECT_TRUE(name.starts_with("~tovrel-") && name.ends_with(".tmp")) << name;
    // 8 characters of prefix, 16 that vary and 4 of ending make 28.
    EXPECT_EQ(name.size(), std::string("~tovrel-").size() + 16 + 4);
    ASSERT_TRUE(first->file->Write("abc", 3));
    EXPECT_TRUE(first->file->Flush());
    EXPECT_TRUE(first->file->Close());
    // Close works once. After it, both a second close and a write report failure instead of
    // touching a closed file.
    EXPECT_FALSE(first->file->Close());
    EXPECT_FALSE(first->file->Write("d", 1));
    EXPECT_EQ(FileSystem::ReadWholeFile(first->path), "abc");
    EXPECT_FALSE(FileSystem::CreateTemporaryFile(W(dir_.Path("missing"))));
}

// The size is read, the file then changes behind the open handle, and the read of the old size has
// to notice. A caller can thus trust that the bytes it got are the whole file.
TEST_F(FileSystemTest, ExactReadsNoticeAFileThatChangedSize) {
    const std::string path = dir_.Write("data.csv", "0123456789");
    // Leaves the file at 6, 10 or 14 bytes.
    for (const int change : {-4, 0, 4}) {
        std::optional<ReadableFile> file = ReadableFile::Open(W(path));
        ASSERT_TRUE(file);
        const std::optional<uint64_t> size = file->Size();
        ASSERT_EQ(size, 10u);
        // The sum is made in a signed type because change can be negative, and is cast only once
        // it is 6 or more.
        std::filesystem::resize_file(path, static_cast<uintmax_t>(int64_t{10} + change));
        std::string bytes(10, '\0');
        // With 6 bytes the buffer cannot be filled. With 14 it can, but the bytes that follow show
        // that the file has grown, and this must fail as well.
        EXPECT_EQ(file->ReadExactly(bytes.data(), bytes.size()), change == 0) << change;
        // Back to 10 bytes for the next round. Cut bytes return as zeros, which does no harm as
        // only the size is tested.
        std::filesystem::resize_file(path, 10);
    }
}

TEST_F(FileSystemTest, UniqueFilesAreNewAndNamedLikeWindowsTemporaryFiles) {
    const std::u16string folder = W(dir_.path().string());
    // A set drops repeats, so its size at the end shows whether all twenty names differed.
    std::set<std::u16string> names;
    for (int i = 0; i < 20; ++i) {
        // Only the first three characters of the prefix are used, so "prefix" shows up as "pre" in
        // the name.
        const std::optional<std::u16string> name = FileSystem::CreateUniqueFile(folder, u"prefix");
        ASSERT_TRUE(name);
        EXPECT_TRUE(IsTemporaryName(Utf8::FromUtf16(*name), dir_.path().string(), "pre"))
            << Utf8::FromUtf16(*name);
        // The file already exists, and is empty, when its name is returned. That is what keeps a
        // later call from choosing the same name.
        EXPECT_EQ(FileSystem::ReadableFileSize(*name), 0u);
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), 20u);
    // A folder that ends in a separator must not give a double one, and an empty prefix leaves
    // just the number before the ending.
    const std::optional<std::u16string> plain = FileSystem::CreateUniqueFile(folder + u"/", u"");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(IsTemporaryName(Utf8::FromUtf16(*plain), dir_.path().string(), ""));
    EXPECT_FALSE(FileSystem::CreateUniqueFile(W(dir_.Path("missing")), u""));
}

TEST_F(FileSystemTest, UniqueFileFailsInAFolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const std::string folder = dir_.Path("readonly");
    // Mode 0555 lets the folder be read and entered, but nothing be created in it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    EXPECT_FALSE(FileSystem::CreateUniqueFile(W(folder), u""));
}

// Exactly one separator stands between the parts, even when both bring one. An empty folder adds
// none, because "/b" would turn a relative name into an absolute path.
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
    // Copied at once, since setenv may invalidate the pointer from getenv. Afterwards saved is
    // only compared with null.
    const std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(FileSystem::TempFolderPath(), "/var/tmp/x/");
    ::setenv("TMPDIR", "/var/tmp/y/", 1);
    // The result ends in one separator whether the variable had it or not.
    EXPECT_EQ(FileSystem::TempFolderPath(), "/var/tmp/y/");
    ::setenv("TMPDIR", "", 1);
    // An empty variable is treated like one that is not set.
    EXPECT_EQ(FileSystem::TempFolderPath(), "/tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(FileSystem::TempFolderPath(), "/tmp/");
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved)
        ::setenv("TMPDIR", restore.c_str(), 1);
}

}  // namespace
}  // namespace tovrel
