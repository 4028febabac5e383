/*
 * Checks the item that tests a path, on real files in temporary folders. The mode word selects a
 * readable, non-empty file, an existing path, or a folder that can be written to. The last is
 * found out by creating a probe file, so several tests count the folder's entries to make sure
 * that the probe is gone. CreateProbeFile is also called directly to follow the names it tries.
 */
#include "validation/ExistPathCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "AllocationFaults.h"
#include "ValidationFixture.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The path is given straight to TestValue, so no record or collector is involved and the column
// index of -1 is not used to place an error. A message number other than kNoError replaces the
// mode's own number in the result.
MessageNo Check(const char16_t* mode, const std::u16string& path, MessageNo messageNo = kNoError) {
    ExistPathCheck item(-1, messageNo, mode);
    return item.TestValue(&path);
}

// Counts files and folders directly inside the folder, without going into subfolders.
size_t EntryCount(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A missing, empty, locked or non-file path gives the same HCD6013E, so a caller cannot tell the
// causes apart. An empty path passes, as a missing value is not this item's concern.
TEST(ExistPathCheckTest, FileMustExistBeReadableAndNotEmpty) {
    TempDir dir;
    dir.Write("data.csv", "001,a\r\n");
    dir.Write("empty.csv", "");
    const fs::path locked = dir.Write("locked.csv", "001,a\r\n");
    fs::permissions(locked, fs::perms::none);
    fs::create_directory(dir.path() / "folder.csv");

    EXPECT_EQ(Check(u"file", dir.U16Path("data.csv")), kNoError);
    EXPECT_EQ(Check(u"file", dir.U16Path("missing.csv")), HCD6013E);
    EXPECT_EQ(Check(u"file", dir.U16Path("empty.csv")), HCD6013E);
    EXPECT_EQ(Check(u"file", dir.U16Path("locked.csv")), HCD6013E);
    EXPECT_EQ(Check(u"file", dir.U16Path("folder.csv")), HCD6013E);
    EXPECT_EQ(Check(u"file", dir.U16Path("missing.csv"), HCD6022E), HCD6022E);
    EXPECT_EQ(Check(u"file", u""), kNoError);
}

// The mode asks only whether something exists at the path, so a plain file passes as well.
TEST(ExistPathCheckTest, DirAcceptsAnyExistingPath) {
    TempDir dir;
    dir.Write("plain.txt", "x");
    EXPECT_EQ(Check(u"dir", dir.u16()), kNoError);
    EXPECT_EQ(Check(u"dir", dir.U16Path("plain.txt")), kNoError);
    EXPECT_EQ(Check(u"dir", dir.U16Path("missing")), HCD6016E);
    EXPECT_EQ(Check(u"dir", dir.U16Path("missing"), HCD6020E), HCD6020E);
}

TEST(ExistPathCheckTest, Dir2PassesOnAWritableFolderAndLeavesNothingBehind) {
    TempDir dir;
    EXPECT_EQ(Check(u"dir2", dir.u16()), kNoError);
    EXPECT_EQ(EntryCount(dir.path()), 0u);
    EXPECT_EQ(Check(u"dir2", dir.U16Path("missing")), HCD6018E);
    EXPECT_EQ(Check(u"dir2", dir.U16Path("missing"), HCD6016E), HCD6016E);
}

// Whichever allocation fails, the write probe never stays in the folder: a
// folder the check passed or failed is left as it was.
TEST(ExistPathCheckTest, Dir2LeavesNothingBehindWhenAnAllocationFails) {
    TempDir dir;
    const std::u16string folder = dir.u16();
    // The path and the item are built before the counting starts, so only allocations made inside
    // TestValue are counted and later made to fail.
    ExistPathCheck item(-1, kNoError, u"dir2");
    uint64_t count = 0;
    {
        // With 0 no allocation fails; the run only counts them and so gives the upper limit for
        // the loop below.
        test::ScopedAllocationFault counting(0);
        ASSERT_EQ(item.TestValue(&folder), 0);
        count = test::AllocationFaults::Count();
    }
    // Without this the loop could run zero times and the test would pass without trying anything.
    ASSERT_GT(count, 0u);
    for (uint64_t n = 1; n <= count; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n));
        int32_t result = 0;
        {
            // The fault ends with this scope, before the expectations and EntryCount allocate
            // memory of their own. A run may still return 0, because a failed allocation need not
            // change the outcome.
            test::ScopedAllocationFault fault(n);
            result = item.TestValue(&folder);
        }
        EXPECT_TRUE(result == 0 || result == HCD6000E || result == HCD6018E) << result;
        EXPECT_EQ(EntryCount(dir.path()), 0u);
    }
}

TEST(ExistPathCheckTest, Dir2FailsOnAFolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write whatever the permission bits say";
    TempDir dir;
    const fs::path folder = dir.path() / "readonly";
    fs::create_directory(folder);
    // Read and search rights remain, so the folder can still be found and listed; only creating
    // the probe in it is refused.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Check(u"dir2", test::Widen(folder.string())), HCD6018E);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(EntryCount(folder), 0u);
}

// /proc refuses new files to every user, root included.
TEST(ExistPathCheckTest, Dir2FailsOnAFolderNobodyCanWrite) {
    if (!fs::is_directory("/proc/self"))
        GTEST_SKIP() << "no /proc";
    EXPECT_EQ(Check(u"dir2", u"/proc"), HCD6018E);
    std::u16string buffer;
    // On failure the function returns false and leaves the buffer empty, so no name is left for a
    // caller to use or delete.
    EXPECT_FALSE(ExistPathCheck::CreateProbeFile(u"/proc", buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST(ExistPathCheckTest, UnknownModeIsUnexpected) {
    TempDir dir;
    EXPECT_EQ(Check(u"Dir", dir.u16()), HCD6000E);
    EXPECT_EQ(Check(u"", dir.u16()), HCD6000E);
    EXPECT_EQ(Check(u"folder", u""), kNoError);  // an empty path passes first
}

// CreateProbeFile leaves its file in place, so each call has to move on to the next free name. The
// number is written in hex and filled up with underscores to three characters: 0 is __0, 16 is _10
// and 256 is 100.
TEST(ExistPathCheckTest, FallbackNamesRunThroughThreeCharacterHexNames) {
    TempDir dir;
    const std::u16string folder = dir.u16();
    auto next = [&] {
        std::u16string buffer;
        EXPECT_TRUE(ExistPathCheck::CreateProbeFile(folder, buffer));
        return buffer;
    };
    EXPECT_EQ(test::Narrow(next()), test::Narrow(folder) + "/__0");
    for (int i = 1; i < 16; ++i)
        next();
    EXPECT_EQ(test::Narrow(next()),
              test::Narrow(folder) + "/_10");  // the sixteen __ names are taken
    fs::create_directory(dir.path() / "_11");  // a folder of that name counts as taken
    EXPECT_EQ(test::Narrow(next()), test::Narrow(folder) + "/_12");
    // Numbers 0 to 18 are used up by now, 17 by the folder. This takes 19 to 255, that is _13 to
    // _ff, so that the next name is the first without an underscore.
    for (int i = 19; i < 256; ++i)
        next();
    EXPECT_EQ(test::Narrow(next()), test::Narrow(folder) + "/100");
    // Stops one short of the last number. The next call gets 999, written 3e7, and the one after
    // that finds no free name and must fail with an empty buffer.
    for (int i = 257; i < ExistPathCheck::kFallbackNames - 1; ++i)
        next();
    EXPECT_EQ(test::Narrow(next()), test::Narrow(folder) + "/3e7");
    std::u16string buffer;
    EXPECT_FALSE(ExistPathCheck::CreateProbeFile(folder, buffer));
    EXPECT_TRUE(buffer.empty());
    // The folder _11 and 999 probe files make up the 1000 entries.
    EXPECT_EQ(EntryCount(dir.path()), 1000u);
}

}  // namespace
}  // namespace tovrel
