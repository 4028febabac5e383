// The one writer of whole files, through its public face: the target ends
// with the new bytes or as it was, and no temporary file stays.
#include <tovrel/atomic_write.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "FaultyFileSystem.h"
#include "TestSupport.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

using Folder = std::map<std::string, std::string>;

TEST(AtomicWriteTest, WritesOrRefusesAsAskedAndLeavesNothingElse) {
    struct Case {
        const char* what;
        Folder before;
        bool replace;
        bool ok;
        // Empty where the write succeeds.
        const char* error;  // the start of the sentence
        Folder after;
    };
    const std::vector<Case> cases = {
        {"a new file", {}, true, true, "", {{"t.csv", "new"}}},
        {"a new file, not replacing", {}, false, true, "", {{"t.csv", "new"}}},
        {"an old file replaced", {{"t.csv", "old"}}, true, true, "", {{"t.csv", "new"}}},
        {"an old file kept",
         {{"t.csv", "old"}},
         false,
         false,
         "a file of that name exists.",
         {{"t.csv", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, bytes] : c.before)
            dir.Write(name, bytes);
        // The content is the same in each case, so the bytes found afterwards tell whether the old
        // file or the new one stands.
        const WriteOutcome outcome = WriteFileAtomically(dir.path() / "t.csv", "new", c.replace);
        EXPECT_EQ(outcome.ok, c.ok);
        // rfind from position 0 tests for a prefix. An empty prefix matches at 0 whatever the
        // text, so the cases that succeed ask nothing of the sentence.
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
        // Comparing the whole folder, not just t.csv, also catches a temporary file left behind.
        EXPECT_EQ(FolderSnapshot(dir.path()), c.after);
    }
}

TEST(AtomicWriteTest, AFolderAMissingFolderAndAnEmptyPathAreRefused) {
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const Folder before = FolderSnapshot(dir.path());
    for (bool replace : {true, false}) {
        // In order: a folder that exists, a file in a folder that does not, a path that ends in a
        // separator and so has no file name, and the empty path. None may be written, whether
        // replacing is allowed or not.
        for (const fs::path& target : {dir.path() / "sub", dir.path() / "none" / "t.csv",
                                       dir.path() / "sub" / "", fs::path()}) {
            SCOPED_TRACE(target.string());
            const WriteOutcome outcome = WriteFileAtomically(target, "x", replace);
            EXPECT_FALSE(outcome.ok);
            EXPECT_FALSE(outcome.error.empty());
        }
    }
    EXPECT_EQ(FolderSnapshot(dir.path()), before);
    // The third target lies inside sub, so that folder is looked into on its own.
    EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
}

TEST(AtomicWriteTest, AReplacedFileHandsOnItsModeAndALinkIsReplacedItself) {
    TempDir dir;
    const std::string own = dir.Write("own.csv", "mine").string();
    const std::string file = dir.Write("t.csv", "old").string();
    // A mode that new files do not commonly get, so finding it on the new file shows that it came
    // from the old one.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new", true).ok);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    fs::create_symlink(own, dir.path() / "link.csv");
    ASSERT_TRUE(WriteFileAtomically(dir.path() / "link.csv", "new", true).ok);
    EXPECT_FALSE(fs::is_symlink(dir.path() / "link.csv"));
    // Had the link been followed, the new bytes would have landed here.
    EXPECT_EQ(ReadFileBytes(own), "mine");
}

// Every step of the writer fails in turn, as a full disk or a folder gone
// read-only would fail it: the old file stays, and nothing else is left.
TEST(AtomicWriteTest, AFailureAtAnyStepLeavesTheTargetAsItWas) {
    struct Case {
        FileCall call;
        const char* error;
    };
    const std::vector<Case> cases = {
        {FileCall::kOpenFolder, "the folder could not be opened"},
        {FileCall::kCreateExclusive, "a temporary file could not be created"},
        {FileCall::kWrite, "the file could not be written"},
        {FileCall::kFlush, "the file could not be flushed"},
        {FileCall::kClose, "the file could not be closed"},
        {FileCall::kMoveReplacing, "the file could not be put in place"},
    };
    for (const Case& c : cases) {
        // Without an old file, the state to return to is an empty folder, so a half-made t.csv
        // would count as a failure too.
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(FileCallName(c.call)) + (existed ? ", replacing" : ""));
            TempDir dir;
            if (existed)
                dir.Write("t.csv", "old");
            const Folder before = FolderSnapshot(dir.path());
            WriteOutcome outcome;
            {
                // The faulty file system lives only in this block, so the snapshot and the removal
                // of the folder happen after it has gone.
                FaultyFileSystem files;
                // Every call of the chosen kind fails, not just the first, so trying again cannot
                // get past it.
                files.fails = [&](const FileCallInfo& info) { return info.call == c.call; };
                // Much longer than the old three bytes, so that even a partial overwrite would
                // change the snapshot.
                outcome = WriteFileAtomically(dir.path() / "t.csv", std::string(4096, 'n'), true);
            }
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
            EXPECT_EQ(FolderSnapshot(dir.path()), before);
        }
    }
}

}  // namespace
}  // namespace tovrel::test
