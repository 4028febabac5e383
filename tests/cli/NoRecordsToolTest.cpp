// A file of blank lines through the tool: check and convert agree that it
// holds nothing wrong and nothing to convert, and neither calls it an
// unexpected error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// TOVREL_TEST_DATA has to expand to a string literal, because it is joined to "/defs" at compile
// time.
const std::string kDefs = TOVREL_TEST_DATA "/defs";

TEST(NoRecordsToolTest, AFileOfBlankLinesChecksAndConvertsIntoNothing) {
    TempDir dir;
    // The third line holds two spaces, so a line of nothing but spaces must also count as blank,
    // not as a record with one value.
    const std::string csv = dir.Write("blank.csv", "\r\n\r\n  \r\n").string();
    // Made up front because fs::is_empty at the end throws on a path that does not exist.
    fs::create_directory(dir.path() / "out");
    const std::vector<std::string> common = {"--kind",        "005", "--form-version", "1.0",
                                             "--definitions", kDefs, "--json"};
    const std::vector<std::vector<std::string>> commands = {
        {"check"},
        {"convert", "--software", "soft", "--output", dir.Path("out")},
        {"convert-data", "--software", "soft"},
    };
    // Taken by value: the list is const, and each command's copy grows by the shared options and
    // then the CSV path.
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), common.begin(), common.end());
        args.push_back(csv);
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_THAT(r.out + r.err, Not(HasSubstr("HCD6000E")));
        EXPECT_THAT(r.err, Not(HasSubstr("メモリ内")));
        EXPECT_THAT(r.out, HasSubstr("\"status\":\"ok\""));
        // Matched as raw text, so the JSON must have no space after the colon; a JSON number has
        // no leading zeros, so the 0 cannot begin a larger count.
        EXPECT_THAT(r.out, HasSubstr("\"records\":0"));
        EXPECT_THAT(r.out, HasSubstr("\"errorCount\":0"));
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace tovrel::test
