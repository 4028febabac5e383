// Where the tool's HTML report may go: only over an earlier report of the
// tool, never over the CSV file, another document, a device, a FIFO or a
// folder; checked before the run, so that a refused report costs no work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kDefs = TOVREL_TEST_DATA "/defs";

std::vector<std::string> Check(const std::string& csv, const std::string& report) {
    return {"check",         "--kind", "005",      "--form-version", "1.0",
            "--definitions", kDefs,    "--report", report,           csv};
}

// Every entry of the folder, with what it is and what it holds.
std::map<std::string, std::string> Entries(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const fs::file_status s = fs::symlink_status(e.path());
        std::string what = std::to_string(static_cast<int>(s.type()));
        if (s.type() == fs::file_type::regular)
            what += ":" + ReadFileBytes(e.path());
        entries[e.path().filename().string()] = what;
    }
    return entries;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReportFileTest, NothingButAnEarlierReportIsReplaced) {
    TempDir dir;
    const std::string data = dir.Write("data.csv", ToolCsv(3, 2)).string();
    dir.Write("notes.html", "<!DOCTYPE html>\n<p>my own notes</p>\n");
    fs::create_hard_link(data, dir.path() / "twin.csv");
    ASSERT_EQ(::mkfifo(dir.Path("pipe.html").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "folder.html");
    fs::create_directory(dir.path() / "out");
    const std::map<std::string, std::string> before = Entries(dir.path());
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const std::vector<Case> cases = {
        // The names swapped: the CSV file named as the report.
        {Check(dir.Path("report.html"), data), "tovrel が書いたレポートではありません"},
        {Check(data, data), "CSV ファイルそのものです"},
        {Check(data, dir.Path("twin.csv")), "CSV ファイルそのものです"},
        {Check(data, dir.Path("notes.html")), "tovrel が書いたレポートではありません"},
        {Check(data, dir.Path("pipe.html")), "通常のファイルではありません"},
        {Check(data, dir.Path("folder.html")), "フォルダです"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
          "soft", "--output", dir.Path("out"), "--report", dir.Path("folder.html"),
          dir.Write("clean.csv", ToolCsv(2)).string()},
         "フォルダです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolOutput r = ToolProcess::Run(c.args);
        EXPECT_EQ(r.exitCode, 3) << r.out;
        EXPECT_EQ(r.out, "");  // refused before the run
        EXPECT_THAT(r.err, HasSubstr(c.reason));
        std::map<std::string, std::string> after = Entries(dir.path());
        after.erase("clean.csv");
        EXPECT_EQ(after, before);
    }
}

// As root a rename would turn the device into a regular file holding the
// page.
TEST(ReportFileTest, ADeviceIsNeverReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root could replace /dev/null";
    TempDir dir;
    const ToolOutput r =
        ToolProcess::Run(Check(dir.Write("data.csv", ToolCsv(2)).string(), "/dev/null"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.err, HasSubstr("通常のファイルではありません"));
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

TEST(ReportFileTest, AnEarlierReportKeepsItsModeAndGroup) {
    TempDir dir;
    const std::string data = dir.Write("data.csv", ToolCsv(3, 2)).string();
    const std::string report = dir.Path("report.html");
    ASSERT_EQ(ToolProcess::Run(Check(data, report)).exitCode, 1);
    ASSERT_EQ(::chmod(report.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    const gid_t group = 4242;
    if (root) {
        ASSERT_EQ(::chown(report.c_str(), static_cast<uid_t>(-1), group), 0);
    }

    const ToolOutput again = ToolProcess::Run(Check(data, report));
    EXPECT_EQ(again.exitCode, 1) << again.err;
    EXPECT_EQ(ModeOf(report), 0600u);
    if (root) {
        struct stat st {};
        ::stat(report.c_str(), &st);
        EXPECT_EQ(st.st_gid, group);
    }
}

// A report the caller may not write is refused, even where the folder
// would let the caller replace it.
TEST(ReportFileTest, AReportTheCallerCannotWriteIsRefused) {
    TempDir dir;
    const std::string data = dir.Write("data.csv", ToolCsv(3, 2)).string();
    const std::string report = dir.Path("report.html");
    ASSERT_EQ(ToolProcess::Run(Check(data, report)).exitCode, 1);
    const std::string before = ReadFileBytes(report);
    ASSERT_EQ(::chmod(report.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    std::vector<std::string> args = Check(data, report);
    ToolOutput r;
    if (::geteuid() == 0) {
        // Root may write anything: the run is an ordinary user's.
        args.insert(args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", TOVREL_TOOL_PATH});
        r = ToolProcess::RunProgram("setpriv", args);
    } else {
        r = ToolProcess::Run(args);
    }
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("アクセスが許可されていません"));
    EXPECT_EQ(ReadFileBytes(report), before);
}

// Root passes every permission check, so the mode bits decide for it as
// they do for the documents: another user's report that is not open to
// root's class stays as it is.
TEST(ReportFileTest, RootDoesNotReplaceAnotherUsersReport) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempDir dir;
    const std::string data = dir.Write("data.csv", ToolCsv(3, 2)).string();
    const std::string report = dir.Path("report.html");
    ASSERT_EQ(ToolProcess::Run(Check(data, report)).exitCode, 1);
    const std::string before = ReadFileBytes(report);
    ASSERT_EQ(::chown(report.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(report.c_str(), 0644), 0);
    const ToolOutput r = ToolProcess::Run(Check(data, report));
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("アクセスが許可されていません"));
    EXPECT_EQ(ReadFileBytes(report), before);
}

// A full disk, as a file size limit: the page cannot be written, so the
// tool says so, exits 3 and leaves no earlier report looking current.
TEST(ReportFileTest, AReportThatCannotBeWrittenExitsThreeAndLeavesNoOlderOne) {
    TempDir dir;
    const std::string data = dir.Write("data.csv", ToolCsv(3, 2)).string();
    const std::string report = dir.Path("report.html");
    ASSERT_EQ(ToolProcess::Run(Check(data, report)).exitCode, 1);
    std::vector<std::string> args = Check(data, report);
    args.insert(args.begin(),
                {"-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"", TOVREL_TOOL_PATH});
    const ToolOutput r = ToolProcess::RunProgram("bash", args);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("HCD6034E"));
    EXPECT_THAT(r.err, HasSubstr("check: エラー 1 件"));
    EXPECT_THAT(r.err,
                HasSubstr("レポート " + report + " を書き出せません: ファイルが大きすぎます"));
    EXPECT_FALSE(fs::exists(report));
    EXPECT_EQ(Entries(dir.path()).size(), 1u);  // data.csv, and no temporary file
}

}  // namespace
}  // namespace tovrel::test
