// What the tool prints goes to a reader that may stop reading: the listing
// ends there, the run and its report do not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CapturedStream.h"
#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"
#include "ToolReport.h"
#include "ToolRunner.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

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

namespace tovrel::test {
namespace {

struct Printed {
    std::string out;
    std::string err;
};

// A conversion's outcome as the tool prints it: the files named from the
// result as the runner names them, then the lines or the JSON.
Printed PrintConversion(cli::ToolOptions options, const Result& result, HRESULT hresult) {
    cli::RunReport report;
    report.hresult = hresult;
    cli::ToolRunner::CollectWrittenFiles(options, result, report);
    const Captured out;
    const Captured err;
    cli::ToolReport printer(options, out.file(), err.file());
    printer.Begin(report);
    printer.End(report);
    return {out.Text(), err.Text()};
}

cli::ToolOptions ConvertInto(const std::string& folder, bool json) {
    cli::ToolOptions options;
    options.command = cli::Command::kConvert;
    options.output = folder;
    options.json = json;
    return options;
}

// A failed conversion whose undo was refused names every file it left or
// replaced, in the lines and in the JSON; one that undid everything names
// none.
TEST(ToolReportTest, AFailedConversionNamesTheFilesItCouldNotUndo) {
    Result result;
    result.outcome = Outcome::kFailed;
    result.written_files = {"out/a.xml", "out/b.xml"};

    const Printed text = PrintConversion(ConvertInto("out", false), result, E_FAIL);
    EXPECT_EQ(text.out, "out/a.xml\nout/b.xml\n");
    EXPECT_THAT(text.err,
                HasSubstr("convert: 失敗しました、文書なし、元に戻せなかったファイル 2 件（out）"));

    const Printed json = PrintConversion(ConvertInto("out", true), result, E_FAIL);
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["filesLeft"], nlohmann::json::array({"out/a.xml", "out/b.xml"}));
    EXPECT_EQ(object["documents"], nlohmann::json::array());

    result.written_files.clear();
    const Printed undone = PrintConversion(ConvertInto("out", true), result, E_FAIL);
    EXPECT_EQ(nlohmann::json::parse(undone.out)["filesLeft"], nlohmann::json::array());
    EXPECT_THAT(undone.err, Not(HasSubstr("元に戻せなかった")));
}

// A conversion into a folder that found nothing to write says so, never
// that its documents stayed in memory.
TEST(ToolReportTest, AConversionIntoAFolderThatWroteNothingSaysSo) {
    const Result nothing;
    cli::ToolOptions options = ConvertInto("out", false);
    EXPECT_THAT(PrintConversion(options, nothing, S_OK).err,
                HasSubstr("convert: 文書 0 件、out に書き出したファイルなし\n"));
    options.language = cli::Language::kEnglish;
    EXPECT_THAT(PrintConversion(options, nothing, S_OK).err,
                HasSubstr("convert: 0 documents, nothing written to out\n"));
    options.output.clear();
    EXPECT_THAT(PrintConversion(options, nothing, S_OK).err,
                HasSubstr("convert: 0 documents in memory\n"));
}

}  // namespace
}  // namespace tovrel::test
