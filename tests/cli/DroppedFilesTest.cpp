// A file given without a subcommand (a file dropped onto the tool): with no
// app to open it in, the tool checks it, writes the report beside it and
// hands the report to the desktop's opener (here a script in PATH that
// notes what it was given).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DroppedFiles.h"
#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kSamples = TOVREL_SOURCE_DIR "/examples/csv";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// PATH with a stand-in xdg-open first, which appends its arguments to a
// log and exits with the given status; put back afterwards.
class FakeOpener {
public:
    FakeOpener(const TempDir& dir, int status) : log_(dir.path() / "opened.log") {
        const fs::path bin = dir.path() / "bin";
        fs::create_directories(bin);
        const fs::path script = bin / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << log_.string()
                              << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        saved_ = path == nullptr ? "" : path;
        ::setenv("PATH", (bin.string() + ":" + saved_).c_str(), 1);
    }
    ~FakeOpener() { ::setenv("PATH", saved_.c_str(), 1); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    std::string Opened() const { return fs::exists(log_) ? Read(log_) : ""; }

private:
    fs::path log_;
    std::string saved_;
};

TEST(DroppedFilesTest, ChecksEachFileAndOpensTheReportBesideIt) {
    struct Case {
        const char* sample;
        const char* name;  // the dropped file's name
        int exitCode;
    };
    for (const Case& c : {Case{"kind005.csv", "年金.csv", 0},
                          Case{"kind001-mistakes.csv", "kind001 mistakes.CSV", 1}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const FakeOpener opener(dir, 0);
        const fs::path csv = dir.path() / fs::path(reinterpret_cast<const char8_t*>(c.name));
        fs::copy_file(kSamples / c.sample, csv);
        const ToolOutput run = ToolProcess::Run({csv.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const fs::path report = fs::path(cli::DroppedFiles::ReportFor(csv.string()));
        EXPECT_EQ(report.parent_path(), csv.parent_path());
        EXPECT_EQ(Read(report).rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_EQ(opener.Opened(), report.string() + "\n");
        EXPECT_THAT(run.err, HasSubstr(report.string()));
    }
}

TEST(DroppedFilesTest, ReportNamesTakeTheFileNameWithoutItsExtension) {
    EXPECT_EQ(cli::DroppedFiles::ReportFor("/data/年金.csv"), "/data/年金-report.html");
    EXPECT_EQ(cli::DroppedFiles::ReportFor("/data/a.b.txt"), "/data/a.b-report.html");
    EXPECT_EQ(cli::DroppedFiles::ReportFor("/data/plain"), "/data/plain-report.html");
}

TEST(DroppedFilesTest, AnOpenerThatFailsLeavesTheReportAndSaysWhereItIs) {
    TempDir dir;
    const FakeOpener opener(dir, 3);
    const fs::path csv = dir.path() / "kind005.csv";
    fs::copy_file(kSamples / "kind005.csv", csv);
    const ToolOutput dropped = ToolProcess::Run({csv.string()});
    EXPECT_EQ(dropped.exitCode, 0);
    EXPECT_THAT(dropped.err, HasSubstr((dir.path() / "kind005-report.html").string()));
    EXPECT_THAT(dropped.err, HasSubstr("レポートを開けません"));
}

TEST(DroppedFilesTest, WhatIsNotAnExistingFileStaysAUsageError) {
    TempDir dir;
    const FakeOpener opener(dir, 0);
    for (const std::string& argument :
         {std::string("chek"), (dir.path() / "missing.csv").string()}) {
        const ToolOutput run = ToolProcess::Run({argument});
        EXPECT_EQ(run.exitCode, 2) << argument;
        EXPECT_THAT(run.err, HasSubstr("はサブコマンドではありません"));
    }
    EXPECT_EQ(opener.Opened(), "");
}

}  // namespace
}  // namespace tovrel::test
