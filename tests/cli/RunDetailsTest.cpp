// A run's report built from the library's result says what the file holds:
// each error's line and value as the records split from the file have them,
// its column name as the form names it, the counts, the cells the grid
// shows, and the hints of a file saved the wrong way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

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

// The sample's first record cut after its first values (at a comma, so
// that no character is cut).
std::string FirstFields(int count) {
    const std::string record = FirstRecordWith(1, "005");
    size_t end = 0;
    for (int i = 0; i < count; ++i)
        end = record.find(',', end) + 1;
    return record.substr(0, end - 1);
}

cli::RunReport ReportOf(const cli::ToolOptions& options, const Result& result) {
    cli::RunReport report;
    report.hresult = result.Succeeded() ? S_OK : E_FAIL;
    cli::RunDetails::Complete(options, result, std::string(), report);
    return report;
}

TEST(RunDetailsTest, TheReportSaysWhatTheFileHolds) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kSample);
    struct Case {
        const char* what;
        std::string bytes;
        bool hinted;  // a mistake of saving: some error has a hint
    };
    const std::vector<Case> cases = {
        {"the bundled mistakes", ReadFileBytes(kMistakes), true},
        {"blank lines and a quoted value over lines",
         "\r\n\r\n" + FirstRecordWith(7, "\"a\r\nb\"") + "\r\n\r\n" + FirstRecordWith(6, "") +
             "\r\n",
         false},
        {"a header row", ToSjis("種類,グループ,年号\r\n") + sample, true},
        {"a record too short", FirstFields(10) + "\r\n" + sample, true},
        {"saved with tabs",
         [&] {
             std::string tabs = sample;
             for (char& c : tabs)
                 c = c == ',' ? '\t' : c;
             return tabs;
         }(),
         true},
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
        const cli::RunReport report = ReportOf(options, result);
        const SplitText split = SplitRecords(c.bytes, TextEncoding::kShiftJis);
        std::map<long, std::string> names;
        for (const ColumnInfo& column : Engine({kDefinitions}).DescribeForm(run).form.columns)
            names[column.number] = column.name;
        EXPECT_EQ(report.columnNames, names);
        EXPECT_EQ(report.records, split.records.size());
        ASSERT_EQ(report.errors.size(), result.errors.size());
        bool hinted = false;
        for (const cli::ErrorEntry& e : report.errors) {
            SCOPED_TRACE(e.text);
            hinted = hinted || !e.hint.empty();
            if (e.column >= 1 && e.Scope() != ErrorScope::kArgument && names.count(e.column) != 0) {
                EXPECT_EQ(e.columnName, names[e.column]);
            }
            if (!e.InRecord())
                continue;
            ASSERT_GE(e.row, 1);
            // A tab-separated line is one value to the splitter, which
            // skips it; the run reads it as a record and refuses it.
            if (static_cast<size_t>(e.row) > split.records.size())
                continue;
            const Record& record = split.records[static_cast<size_t>(e.row - 1)];
            EXPECT_EQ(e.line, record.line);
            if (e.column >= 1 && static_cast<size_t>(e.column) <= record.cells.size()) {
                EXPECT_EQ(e.value, record.cells[static_cast<size_t>(e.column - 1)]);
            }
            ASSERT_TRUE(report.csv);
            if (const std::vector<std::string>* cells = report.csv->Cells(e.row)) {
                EXPECT_EQ(*cells, record.cells);
            }
        }
        EXPECT_EQ(hinted, c.hinted);
    }
}

}  // namespace
}  // namespace tovrel::test
