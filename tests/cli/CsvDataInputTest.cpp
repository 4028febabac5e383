// The CSV text of a data conversion is read no further than the size limit:
// an endless pipe or a huge file ends with the over-limit error, holding no
// more than the limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

using ::testing::StartsWith;

const std::string kDefs = TOVREL_TEST_DATA "/defs";
constexpr long kInputMb = 150;  // the limit is 19 MiB

TEST(CsvDataInputTest, ReadingStopsAtTheSizeLimit) {
    TempDir dir;
    const std::string make =
        "head -c " + std::to_string(kInputMb << 20) + " /dev/zero | tr '\\0' 'a'";
    ASSERT_EQ(std::system((make + " > " + dir.Path("huge.csv")).c_str()), 0);
    const std::string tool = std::string(TOVREL_TOOL_PATH) +
                             " convert-data --kind 005 --form-version 1.0 --definitions " + kDefs +
                             " --software soft ";
    for (const std::string& command :
         {"exec " + tool + dir.Path("huge.csv"), "exec " + tool + "- < <(" + make + ")"}) {
        SCOPED_TRACE(command);
        const ToolOutput r = ToolProcess::RunProgram("bash", {"-c", command});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_THAT(r.out, StartsWith("0 0 HCD6063E "));
        EXPECT_LT(r.maxRssKb, (kInputMb << 10) * 2);
    }
}

}  // namespace
}  // namespace tovrel::test
