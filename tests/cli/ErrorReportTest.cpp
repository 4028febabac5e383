// What the error report takes from the run and what it reads again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorReport.h"
#include "ReportFile.h"
#include "RunDetails.h"
#include "TestSupport.h"
#include "ToolCsv.h"

namespace tovrel::test {
namespace {

using ::testing::HasSubstr;

// The page of a check of csvFile, from the run's result.
std::string PageOf(const TempDir& dir, const std::string& csvFile) {
    cli::ToolOptions options;
    options.command = cli::Command::kCheck;
    options.kind = "005";
    options.formVersion = "1.0";
    options.definitions = TOVREL_TEST_DATA "/defs";
    options.csvFile = csvFile;
    options.language = cli::Language::kEnglish;
    RunOptions run;
    run.kind = options.kind;
    run.form_version = options.formVersion;
    const Result result = Engine({options.definitions}).Check(csvFile, run);
    cli::RunReport report;
    report.hresult = result.Succeeded() ? S_OK : E_FAIL;
    cli::RunDetails::Complete(options, result, std::string(), report);
    const std::string path = dir.Path("report.html");
    std::string problem;
    std::optional<cli::ReportFile> file = cli::ReportFile::Open(path, csvFile, problem);
    EXPECT_TRUE(file.has_value()) << problem;
    if (!file)
        return "";
    EXPECT_TRUE(cli::ErrorReport::Write(options, report, *file));
    EXPECT_TRUE(file->Commit(problem)) << problem;
    return ReadFileBytes(path);
}

// The page gives the run's count and shows the records with errors, each
// with its file line, and says so of those between without errors; a
// clean file's page has no grid.
TEST(ErrorReportTest, ThePageCountsTheRecordsAndShowsThoseWithErrors) {
    TempDir dir;
    struct Case {
        const char* what;
        int withoutName;  // the record without its name; 0 for none
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"clean",
         0,
         {"<th>records</th><td>3</td>", "Every record was checked; none has an error."}},
        {"record 2 without its name",
         2,
         {"<th>records</th><td>3</td>",
          "<tr class=\"rec\" id=\"r2\"><th>2<span class=\"line\">line 2</span>",
          ">record 3: no errors<"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int i = 1; i <= 3; ++i)
            text += ToolRecord(i, i != c.withoutName) + "\r\n";
        const std::string csv = dir.Write("three.csv", ToSjis(text)).string();
        const std::string page = PageOf(dir, csv);
        for (const std::string& part : c.shown)
            EXPECT_THAT(page, HasSubstr(part));
        EXPECT_EQ(page.find("Records with errors") == std::string::npos, c.withoutName == 0);
    }
}

}  // namespace
}  // namespace tovrel::test
