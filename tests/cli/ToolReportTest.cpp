// What the tool prints goes to a reader that may stop reading: the listing
// ends there, the run and its report do not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"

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
