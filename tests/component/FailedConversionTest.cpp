// A file conversion that fails while it writes, through the plain
// interface: the output folder is left as it was (a user's file of a
// document's name included), and where the file system refuses the undo,
// written_files names exactly what the run left there.
#include <tovrel/tovrel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ComponentFixture.h"
#include "FaultyFileSystem.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;

constexpr char kFirstDocument[] = "国民年金保険料等控除証明書_00001_山田　太郎1.xml";

class FailedConversionTest : public ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        fs::create_directory(Out());
        dir_.Write(std::string("out/") + kFirstDocument, "the user's own file");
        dir_.Write("out/other.txt", "another program's file");
        before_ = FolderSnapshot(Out());
    }
    fs::path Out() const { return dir_.path() / "out"; }
    Result Convert() const {
        RunOptions options;
        options.kind = "005";
        options.form_version = "1.0";
        options.software_name = "soft";
        const Engine engine({fs::path(Narrow(Defs()))});
        return engine.ConvertFile(fs::path(Narrow(WriteCsv("three.csv", Records(3)))), options,
                                  Out());
    }
    static void ExpectFailed(const Result& r) {
        EXPECT_EQ(r.outcome, Outcome::kFailed);
        EXPECT_EQ(r.detail_text, "00000-000-HCD6028E");
        EXPECT_TRUE(r.documents.empty());
    }

    Folder before_;
};

TEST_F(FailedConversionTest, AFullDiskLeavesTheFolderAsItWas) {
    FaultyFileSystem files;
    int writes = 0;
    files.fails = [&](const FileCallInfo& info) {
        return info.call == FileCall::kWrite && ++writes == 3;
    };
    const Result r = Convert();
    ExpectFailed(r);
    EXPECT_TRUE(r.written_files.empty());
    EXPECT_EQ(FolderSnapshot(Out()), before_);
}

TEST_F(FailedConversionTest, WhatCannotBeUndoneIsNamed) {
    FaultyFileSystem files;
    bool readOnly = false;  // from the move of the result list on
    files.fails = [&](const FileCallInfo& info) {
        readOnly = readOnly || info.call == FileCall::kMoveNoReplace;
        return readOnly && info.call != FileCall::kNamesFolder;
    };
    const Result r = Convert();
    ExpectFailed(r);
    Folder named;
    for (const fs::path& file : r.written_files) {
        EXPECT_EQ(file.parent_path(), Out());
        named[file.filename().string()] = ReadFileBytes(file);
    }
    // Every file of the folder but the other program's is one the run names.
    Folder after = FolderSnapshot(Out());
    EXPECT_EQ(after["other.txt"], "another program's file");
    after.erase("other.txt");
    EXPECT_EQ(named, after);
    // The user's file is among them, under the name it was kept aside under.
    int kept = 0;
    for (const auto& [name, bytes] : named)
        kept += name.starts_with("~tovrel-") && bytes == "the user's own file" ? 1 : 0;
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace tovrel::test
