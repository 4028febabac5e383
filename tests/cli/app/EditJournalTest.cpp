/*
 * Checks the journal that keeps a session's edits on disk so that a later run can offer them
 * again. A journal belongs to a key and to the bytes of the opened file, and opening it with both
 * the same gives the earlier edits as Pending. The caller then answers with Keep, after which new
 * edits follow the old ones, or with Discard, which deletes the file. Inner blocks end one journal
 * before the next opens the same file, as separate launches would.
 */
#include "app/EditJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tovrel::cli {
namespace {

class EditJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tovrel-journal-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    // Two of the tests use the same key, so a journal left behind by one could turn up in the
    // other.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(EditJournalTest, OffersTheEditsBackOnTheSameBytesOnly) {
    {
        EditJournal journal(folder_, "/data/a.csv", "bytes");
        EXPECT_TRUE(journal.Pending().empty());
        ASSERT_TRUE(journal.Append({{"op", "edit"}, {"record", 0}, {"column", 6}, {"value", "x"}}));
        ASSERT_TRUE(journal.Append({{"op", "undo"}}));
        struct stat info {};
        ASSERT_EQ(::stat(journal.File().c_str(), &info), 0);
        // The entries hold cell values, so the file is for its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600);
    }
    {
        EditJournal again(folder_, "/data/a.csv", "bytes");
        ASSERT_EQ(again.Pending().size(), 2u);
        EXPECT_EQ(again.Pending()[0]["value"], "x");
        EXPECT_EQ(again.Pending()[1]["op"], "undo");
        // Kept: new edits go after them.
        again.Keep();
        ASSERT_TRUE(again.Append({{"op", "redo"}}));
    }
    // Two kept entries and the one added after them. A change of either the bytes or the key, as
    // below, offers nothing.
    EXPECT_EQ(EditJournal(folder_, "/data/a.csv", "bytes").Pending().size(), 3u);
    EXPECT_TRUE(EditJournal(folder_, "/data/a.csv", "other bytes").Pending().empty());
    EXPECT_TRUE(EditJournal(folder_, "/data/b.csv", "bytes").Pending().empty());
}

TEST_F(EditJournalTest, ALineCutByACrashEndsTheJournalAndADiscardForgetsIt) {
    std::filesystem::path file;
    {
        EditJournal journal(folder_, "k", "b");
        ASSERT_TRUE(journal.Append({{"op", "delete"}, {"record", 1}}));
        file = journal.File();
    }
    // Half an entry, without its closing quote or line end. The temporary stream is closed at the
    // end of this statement, so the bytes are in the file before the journal is opened again.
    std::ofstream(file, std::ios::app) << "{\"op\":\"ed";
    EditJournal again(folder_, "k", "b");
    ASSERT_EQ(again.Pending().size(), 1u);
    again.Discard();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(EditJournal(folder_, "k", "b").Pending().empty());
}

TEST_F(EditJournalTest, ANewJournalReplacesOneOfOtherBytes) {
    {
        EditJournal journal(folder_, "k", "old");
        ASSERT_TRUE(journal.Append({{"op", "undo"}}));
    }
    {
        // The key is the same but the bytes differ, so the first Append has to drop the old entry.
        // If it stayed, "undo" would come back as an edit of the new bytes.
        EditJournal journal(folder_, "k", "new");
        ASSERT_TRUE(journal.Append({{"op", "redo"}}));
    }
    const EditJournal again(folder_, "k", "new");
    ASSERT_EQ(again.Pending().size(), 1u);
    EXPECT_EQ(again.Pending()[0]["op"], "redo");
}

}  // namespace
}  // namespace tovrel::cli
