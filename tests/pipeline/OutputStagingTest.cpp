// Documents written ahead: the staging takes the file a writer made when it
// holds the document's bytes for its name, writes the document again in
// every other case, and leaves nothing of what it wrote ahead when it is
// not used.
#include "pipeline/OutputStaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FaultyFileSystem.h"
#include "TestSupport.h"

namespace tovrel {
namespace {

using test::FaultyFileSystem;
using test::FileCall;
using test::FileCallInfo;
using test::FolderSnapshot;
using test::TempDir;
using Folder = std::map<std::string, std::string>;
namespace fs = std::filesystem;

std::string Bytes(int i) {
    return "<d n=\"" + std::to_string(i) + "\"/>";
}

std::u16string Name(int i) {
    return test::Widen("d" + std::to_string(i) + ".xml");
}

struct Case {
    const char* what;
    // The name and bytes a document is staged with, after it was handed
    // over as Name(i), Bytes(i).
    std::u16string (*stagedName)(int);
    std::string (*stagedBytes)(int);
    bool failFirstWrite;  // the first write of a writer fails
    int creates;          // temporary files made for three documents
};

TEST(OutputStagingTest, DocumentsWrittenAheadAreTakenOnlyWhenTheyFit) {
    const Case cases[] = {
        {"taken", Name, Bytes, false, 3},
        {"renamed", [](int i) { return Name(i + 10); }, Bytes, false, 6},
        {"other bytes", Name, [](int i) { return Bytes(i) + " "; }, false, 6},
        {"a write ahead failed", Name, Bytes, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::atomic<int> creates{0};
        std::atomic<bool> failed{false};
        FaultyFileSystem files;
        files.fails = [&](const FileCallInfo& info) {
            if (info.call == FileCall::kCreateExclusive)
                ++creates;
            return info.call == FileCall::kWrite && c.failFirstWrite && !failed.exchange(true);
        };
        Folder expected;
        {
            OutputStaging staging(dir.u16());
            ASSERT_TRUE(staging.StartWritingAhead(1));
            std::vector<std::optional<size_t>> tickets;
            for (int i = 0; i < 3; ++i)
                tickets.push_back(staging.WriteAhead(Name(i), Bytes(i)));
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(tickets[static_cast<size_t>(i)].has_value());
                EXPECT_TRUE(staging.StageDocument(c.stagedName(i), c.stagedBytes(i),
                                                  tickets[static_cast<size_t>(i)]));
                expected[test::Narrow(c.stagedName(i))] = c.stagedBytes(i);
            }
            std::vector<std::u16string> written;
            EXPECT_TRUE(staging.KeepDocuments(written));
            EXPECT_EQ(written.size(), 3u);
            staging.Commit();
        }
        EXPECT_EQ(FolderSnapshot(dir.path()), expected);
        EXPECT_EQ(creates.load(), c.creates);
    }
}

// Borrowed documents are written with the bytes they had when the staging
// stopped borrowing, whatever becomes of the texts afterwards; a last
// batch shorter than the writer waits for is written once a file is asked
// for.
TEST(OutputStagingTest, BorrowedDocumentsKeepTheirBytesOnceBorrowingStops) {
    constexpr int kDocuments = 40;  // two batches and a part of one
    const std::string prefix = "<?x?>";
    TempDir dir;
    std::atomic<int> creates{0};
    FaultyFileSystem files;
    files.fails = [&](const FileCallInfo& info) {
        if (info.call == FileCall::kCreateExclusive)
            ++creates;
        return false;
    };
    std::vector<std::string> bodies;
    for (int i = 0; i < kDocuments; ++i)
        bodies.push_back(Bytes(i));
    Folder expected;
    {
        OutputStaging staging(dir.u16());
        ASSERT_TRUE(staging.StartWritingAhead(1));
        std::vector<std::optional<size_t>> tickets;
        for (int i = 0; i < kDocuments; ++i)
            tickets.push_back(staging.WriteAhead(Name(i), prefix, bodies[static_cast<size_t>(i)]));
        staging.StopBorrowing();
        for (std::string& body : bodies)
            body.assign(body.size(), 'x');  // the same size: only the bytes tell
        for (int i = 0; i < kDocuments; ++i) {
            ASSERT_TRUE(tickets[static_cast<size_t>(i)].has_value());
            EXPECT_TRUE(
                staging.StageDocument(Name(i), prefix + Bytes(i), tickets[static_cast<size_t>(i)]));
            expected[test::Narrow(Name(i))] = prefix + Bytes(i);
        }
        std::vector<std::u16string> written;
        EXPECT_TRUE(staging.KeepDocuments(written));
        staging.Commit();
    }
    EXPECT_EQ(FolderSnapshot(dir.path()), expected);
    EXPECT_EQ(creates.load(), kDocuments);  // every file written once, ahead
}

// A run that ends before its files are staged (a failed check, a cancel)
// takes away whatever the writers wrote, and so does one that stages only
// some of the documents handed over.
TEST(OutputStagingTest, WhatWasWrittenAheadAndNotStagedGoesAway) {
    for (const int staged : {0, 1}) {
        TempDir dir;
        {
            OutputStaging staging(dir.u16());
            ASSERT_TRUE(staging.StartWritingAhead(1));
            std::vector<std::optional<size_t>> tickets;
            for (int i = 0; i < 20; ++i)
                tickets.push_back(staging.WriteAhead(Name(i), Bytes(i)));
            for (int i = 0; i < staged; ++i)
                ASSERT_TRUE(staging.StageDocument(Name(i), Bytes(i), tickets[0]));
            std::vector<std::u16string> written;
            if (staged > 0) {
                EXPECT_TRUE(staging.KeepDocuments(written));
                staging.Commit();
            }
            // After the moves into place nothing more is written ahead.
            EXPECT_EQ(staging.WriteAhead(Name(30), Bytes(30)).has_value(), staged == 0);
        }
        Folder expected;
        if (staged > 0)
            expected[test::Narrow(Name(0))] = Bytes(0);
        EXPECT_EQ(FolderSnapshot(dir.path()), expected);
    }
}

// Documents moved into place are taken back until the run commits them: a
// user's file of a document's name gets its name back, a new document goes.
// Where the system refuses an undo (a folder gone read-only), what stays is
// named: the document left in place and the user's file under the
// temporary name it was kept aside under, which is never removed.
TEST(OutputStagingTest, DocumentsAreTakenBackUntilCommitted) {
    struct UndoCase {
        const char* what;
        bool commit;
        std::optional<FileCall> refused;  // every such call fails once the documents are in place
        Folder after;                     // a kept file's temporary name as "~kept"
        std::vector<std::string> left;    // likewise
    };
    const Folder before = {{"a.xml", "the user's a"}, {"other.txt", "another file"}};
    const Folder committed = {
        {"a.xml", "new a"}, {"b.xml", "new b"}, {"other.txt", "another file"}};
    const std::vector<UndoCase> cases = {
        {"committed", true, std::nullopt, committed, {}},
        {"taken back", false, std::nullopt, before, {}},
        {"a name not given back",
         false,
         FileCall::kMoveReplacing,
         {{"a.xml", "new a"}, {"~kept", "the user's a"}, {"other.txt", "another file"}},
         {"a.xml", "~kept"}},
        {"a document not removed",
         false,
         FileCall::kRemoveFile,
         {{"a.xml", "the user's a"}, {"b.xml", "new b"}, {"other.txt", "another file"}},
         {"b.xml"}},
    };
    // The folder's entries, a temporary name as "~kept".
    const auto shown = [](const std::string& name) {
        return name.starts_with("~tovrel-") ? std::string("~kept") : name;
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, bytes] : before)
            dir.Write(name, bytes);
        FaultyFileSystem files;
        bool placed = false;
        files.fails = [&](const FileCallInfo& info) { return placed && c.refused == info.call; };
        std::vector<std::u16string> written;
        {
            OutputStaging staging(dir.u16());
            ASSERT_TRUE(staging.StageDocument(u"a.xml", "new a"));
            ASSERT_TRUE(staging.StageDocument(u"b.xml", "new b"));
            ASSERT_TRUE(staging.KeepDocuments(written));
            EXPECT_EQ(written.size(), 2u);
            placed = true;
            if (c.commit)
                staging.Commit();
            else
                staging.RollBack(written);
        }
        Folder after;
        for (const auto& [name, bytes] : FolderSnapshot(dir.path()))
            after[shown(name)] = bytes;
        EXPECT_EQ(after, c.after);
        if (c.commit)
            continue;
        std::vector<std::string> left;
        for (const std::u16string& path : written)
            left.push_back(shown(fs::path(test::Narrow(path)).filename().string()));
        EXPECT_EQ(left, c.left);
    }
}

TEST(OutputStagingTest, WritersFollowTheRunSize) {
    EXPECT_EQ(OutputStaging::WritersFor(OutputStaging::kWriteAheadFrom - 1), 0u);
    EXPECT_GE(OutputStaging::WritersFor(OutputStaging::kWriteAheadFrom), 1u);
    EXPECT_LE(OutputStaging::WritersFor(OutputStaging::kWriteAheadFrom),
              OutputStaging::kMaxWritersAhead);
    OutputStaging::SetWriteAheadFrom(1);
    EXPECT_GE(OutputStaging::WritersFor(1), 1u);
    OutputStaging::SetWriteAheadFrom(OutputStaging::kWriteAheadFrom);
    // No folder, no writers.
    OutputStaging staging(u"/nonexistent-tovrel-folder/out");
    EXPECT_FALSE(staging.StartWritingAhead(1));
    EXPECT_FALSE(staging.WriteAhead(Name(0), Bytes(0)).has_value());
}

}  // namespace
}  // namespace tovrel
