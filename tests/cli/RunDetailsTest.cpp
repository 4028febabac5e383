// A run's report built from the library's result says what the report built
// by reading the file again said: each error's line, value, column name and
// hint, the counts, why checking stopped, the cells the grid shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tovrel/platform/Utf8.h>
#include <tovrel/tovrel.h>
#include "RunDetails.h"
#include "TestSupport.h"

namespace tovrel::test {
namespace {

const std::string kDefinitions = TOVREL_SOURCE_DIR "/examples/definitions";
const std::string kSample = TOVREL_SOURCE_DIR "/examples/csv/kind005.csv";
const std::string kMistakes = TOVREL_SOURCE_DIR "/examples/csv/kind005-mistakes.csv";

// The sample's first record with a cell (1-based column) replaced.
std::string FirstRecordWith(int column, const std::string& value) {
    const std::string text = ReadFileBytes(kSample);
    std::string record = text.substr(0, text.find("\r\n"));
    size_t start = 0;
    for (int c = 1; c < column; ++c)
        start = record.find(',', start) + 1;
    return record.replace(start, record.find(',', start) - start, value);
}

cli::RunReport ReportOf(const cli::ToolOptions& options, const Result& result, bool fromResult) {
    cli::RunReport report;
    report.hresult = result.Succeeded() ? S_OK : E_FAIL;
    if (fromResult) {
        cli::RunDetails::Complete(options, result, std::string(), report);
        return report;
    }
    // As the progress calls count them.
    report.records = static_cast<unsigned long>(result.records_read);
    report.checked = static_cast<unsigned long>(result.records_checked);
    report.errors = cli::ErrorEntries::Parse(Utf8::ToUtf16(result.detail_text));
    cli::RunDetails::Complete(options, std::u16string(), report);
    return report;
}

TEST(RunDetailsTest, TheResultSaysWhatTheFileReadAgainSaid) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kSample);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"the bundled mistakes", ReadFileBytes(kMistakes)},
        {"blank lines and a quoted value over lines",
         "\r\n\r\n" + FirstRecordWith(7, "\"a\r\nb\"") + "\r\n\r\n" + FirstRecordWith(6, "") +
             "\r\n"},
        {"a header row", ToSjis("種類,グループ,年号\r\n") + sample},
        {"a record too short", FirstRecordWith(1, "005").substr(0, 40) + "\r\n" + sample},
        {"saved with tabs",
         [&] {
             std::string tabs = sample;
             for (char& c : tabs)
                 c = c == ',' ? '\t' : c;
             return tabs;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cli::ToolOptions options;
        options.kind = "005";
        options.formVersion = "1.0";
        options.definitions = kDefinitions;
        options.csvFile = dir.Write("run.csv", c.bytes).string();
        RunOptions run;
        run.kind = options.kind;
        run.form_version = options.formVersion;
        const Result result = Engine({kDefinitions}).Check(options.csvFile, run);
        ASSERT_FALSE(result.errors.empty());
        const cli::RunReport again = ReportOf(options, result, false);
        const cli::RunReport fromResult = ReportOf(options, result, true);
        ASSERT_EQ(fromResult.errors.size(), again.errors.size());
        for (size_t i = 0; i < again.errors.size(); ++i) {
            const cli::ErrorEntry& want = again.errors[i];
            const cli::ErrorEntry& got = fromResult.errors[i];
            SCOPED_TRACE(want.text);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.message, want.message);
            EXPECT_EQ(got.line, want.line);
            EXPECT_EQ(got.value, want.value);
            EXPECT_EQ(got.columnName, want.columnName);
            EXPECT_EQ(got.hint, want.hint);
            if (got.InRecord() && got.column > 0 && again.csv && again.csv->Cells(want.row)) {
                ASSERT_TRUE(fromResult.csv);
                ASSERT_NE(fromResult.csv->Cells(got.row), nullptr);
                EXPECT_EQ(*fromResult.csv->Cells(got.row), *again.csv->Cells(want.row));
            }
        }
        EXPECT_EQ(fromResult.records, again.records);
        EXPECT_EQ(fromResult.truncated, again.truncated);
        EXPECT_EQ(fromResult.stop.reason, again.stop.reason);
        EXPECT_EQ(fromResult.stop.record, again.stop.record);
        EXPECT_EQ(fromResult.columnNames, again.columnNames);
    }
}

}  // namespace
}  // namespace tovrel::test
