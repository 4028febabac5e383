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

// The page for a check of csvFile whose run reported `records` records.
std::string PageOf(const TempDir& dir, const std::string& csvFile, unsigned long records,
                   const std::vector<cli::ErrorEntry>& errors) {
    cli::ToolOptions options;
    options.command = cli::Command::kCheck;
    options.kind = "005";
    options.formVersion = "1.0";
    options.definitions = TOVREL_TEST_DATA "/defs";
    options.csvFile = csvFile;
    options.language = cli::Language::kEnglish;
    cli::RunReport report;
    report.records = records;
    report.checked = records;
    report.errors = errors;
    report.hresult = errors.empty() ? S_OK : E_FAIL;
    const std::string path = dir.Path("report.html");
    std::string problem;
    std::optional<cli::ReportFile> file = cli::ReportFile::Open(path, csvFile, problem);
    EXPECT_TRUE(file.has_value()) << problem;
    if (!file)
        return "";
    cli::RunDetails::Complete(options, u"", report);
    EXPECT_TRUE(cli::ErrorReport::Write(options, report, *file));
    EXPECT_TRUE(file->Commit(problem)) << problem;
    return ReadFileBytes(path);
}

// The file names three records; the run's count is what the page shows when
// the run has one, and the file is read only for a record with errors or
// for a count the run did not report.
TEST(ErrorReportTest, TheFileIsReadAgainOnlyForRecordsWithErrorsOrAMissingCount) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 3; ++i)
        text += ToolRecord(i, i != 2) + "\r\n";
    const std::string csv = dir.Write("three.csv", ToSjis(text)).string();
    cli::ErrorEntry missingName;
    missingName.row = 2;
    missingName.column = 6;
    missingName.code = "HCD6034E";
    struct Case {
        unsigned long records;
        std::vector<cli::ErrorEntry> errors;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {7, {}, {"<th>records</th><td>7</td>", "Every record was checked; none has an error."}},
        {0, {}, {"<th>records</th><td>3</td>"}},
        {3,
         {missingName},
         {"<th>records</th><td>3</td>",
          "<tr class=\"rec\" id=\"r2\"><th>2<span class=\"line\">line 2</span>",
          ">record 3: no errors<"}},
    };
    for (const Case& c : cases) {
        const std::string page = PageOf(dir, csv, c.records, c.errors);
        for (const std::string& part : c.shown)
            EXPECT_THAT(page, HasSubstr(part)) << "records " << c.records;
        // A clean file has no grid, and so no heading over nothing.
        EXPECT_EQ(page.find("Records with errors") == std::string::npos, c.errors.empty());
    }
}

}  // namespace
}  // namespace tovrel::test
