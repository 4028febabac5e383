// The tool on inputs that must fail as a whole rather than lose records:
// NUL bytes in the CSV text, from a file and in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

using ::testing::StartsWith;

const std::string kDefs = TOVREL_SOURCE_DIR "/examples/definitions";
const std::string kExample = TOVREL_SOURCE_DIR "/examples/csv/kind005.csv";

// Code page 932 bytes as a UTF-16 file, as an editor saves it by mistake:
// every ASCII byte gets a NUL beside it.
std::string AsUtf16(const std::string& bytes) {
    std::string out = "\xFF\xFE";
    for (const char c : bytes) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

std::vector<std::string> Args(const std::string& command, const std::string& csv,
                              std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {command, "--kind",        "005", "--form-version",
                                     "1.0",   "--definitions", kDefs};
    if (command != "check") {
        args.push_back("--software");
        args.push_back("soft");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(csv);
    return args;
}

TEST(InputHardeningToolTest, NulByteFailsTheRunInsteadOfDroppingRecords) {
    TempDir dir;
    const std::string valid = ReadFileBytes(kExample);
    ASSERT_FALSE(valid.empty());
    std::string lastRecordNul = valid;
    lastRecordNul.insert(lastRecordNul.rfind(',') + 1, 1, '\0');
    const std::string utf16 = dir.Write("utf16.csv", AsUtf16(valid)).string();
    const std::string nul = dir.Write("nul.csv", lastRecordNul).string();
    const std::vector<std::vector<std::string>> runs = {
        Args("check", utf16),
        Args("check", nul),
        Args("convert-data", nul),
        Args("convert-data", nul, {"--lines"}),
        Args("convert-data", utf16, {"--lines"}),
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_THAT(r.out, StartsWith("0 0 HCD6023E "));
    }
    // The same file without the NUL is fine.
    const ToolOutput clean = ToolProcess::Run(Args("check", kExample));
    EXPECT_EQ(clean.exitCode, 0) << clean.out;
}

}  // namespace
}  // namespace tovrel::test
