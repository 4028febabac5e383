// What the tool prints goes to a reader that may stop reading: the listing
// ends there, the run and its report do not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"
#include "ToolReport.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kDefs = TOVREL_TEST_DATA "/defs";

TEST(ToolReportTest, AClosedStandardOutputEndsTheListingNotTheRun) {
    TempDir dir;
    // Every record lacks its name: far more lines than a pipe holds.
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += ToolRecord(i, false) + "\r\n";
    const std::string csv = dir.Write("errors.csv", ToSjis(text)).string();
    const std::string report = dir.Path("r.html");
    const ToolOutput r = ToolProcess::RunProgram(
        "bash", {"-c", "\"$@\" | true; echo \"status ${PIPESTATUS[0]}\" >&2", "bash",
                 // As a shell starts it: the test itself ignores SIGPIPE.
                 "env", "--default-signal=PIPE", TOVREL_TOOL_PATH, "check", "--kind", "005",
                 "--form-version", "1.0", "--definitions", kDefs, "--report", report, csv});
    EXPECT_THAT(r.err, HasSubstr("status 1\n"));
    EXPECT_THAT(ReadFileBytes(report), HasSubstr("check: エラー 3000 件"));
    size_t entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u);  // no temporary file is left
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// A cut list never passes for the count of errors: the count found when
// the component says it, else at least the errors listed.
TEST(ToolReportTest, ACutListsSummaryGivesTheTrueCountOrAtLeast) {
    cli::ToolOptions options;
    cli::RunReport report;
    report.hresult = E_FAIL;
    report.errors.resize(100000);
    report.truncated = true;
    EXPECT_EQ(cli::ToolReport::Summary(options, report),
              "check: エラー 99999 件以上（一覧は打ち切り）");
    options.language = cli::Language::kEnglish;
    EXPECT_EQ(cli::ToolReport::Summary(options, report),
              "check: at least 99999 errors (the list was cut)");
    report.errorsFound = 120000;
    EXPECT_EQ(cli::ToolReport::Summary(options, report), "check: 120000 errors (99999 listed)");
    options.language = cli::Language::kJapanese;
    EXPECT_EQ(cli::ToolReport::Summary(options, report),
              "check: エラー 120000 件（一覧は 99999 件まで）");
}

}  // namespace
}  // namespace tovrel::test
