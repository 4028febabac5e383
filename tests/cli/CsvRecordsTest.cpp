// The file's line of each record, as the tool shows it beside the record's
// number: blank lines and lines of one value take a line but no number, a
// quoted value may run over lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CsvRecords.h"

namespace tovrel::test {
namespace {

using ::testing::ElementsAreArray;

// The records of a code page 932 text as the run's result gives them: every
// record, the wanted ones whole.
cli::CsvRecords RecordsOf(const std::string& text, const std::set<long>& wanted) {
    const SplitText split = SplitRecords(text, TextEncoding::kShiftJis);
    return cli::CsvRecords::FromRecords(split.records, static_cast<long>(split.records.size()),
                                        wanted);
}

TEST(CsvRecordsTest, EachRecordKnowsTheLineItStartsOn) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<long> lines;  // of records 1, 2, ...
    };
    const std::vector<Case> cases = {
        {"CR LF", "a,1\r\nb,2\r\n", {1, 2}},
        {"blank lines between", "\r\na,1\r\n\r\n\r\nb,2\r\n", {2, 5}},
        {"a line of one value", "header\r\na,1\r\nb,2", {2, 3}},
        {"LF and lone CR", "a,1\nb,2\rc,3\r\n", {1, 2, 3}},
        {"a quoted value over lines", "a,\"x\r\ny\ny\"\r\nb,2\r\n", {1, 4}},
        {"doubled quotes stay inside", "a,\"x\"\"\r\ny\"\r\nb,2\r\n", {1, 3}},
        {"a quote that opens no value", "a,x\"\r\nb,2\r\n", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cli::CsvRecords records = RecordsOf(c.text, {});
        ASSERT_EQ(records.Count(), static_cast<long>(c.lines.size()));
        std::vector<long> lines;
        for (long n = 1; n <= records.Count(); ++n)
            lines.push_back(records.LineOf(n));
        EXPECT_THAT(lines, ElementsAreArray(c.lines));
        EXPECT_EQ(records.LineOf(records.Count() + 1), 0);
    }
}

// A record far wider than any form keeps only its first cells, and still
// tells how many values it has: a line of millions of empty fields costs
// no cell each.
TEST(CsvRecordsTest, AVeryWideRecordKeepsItsFirstCellsAndItsWidth) {
    const std::string wide = "005" + std::string(100000, ',') + "\r\n005,a\r\n";
    const cli::CsvRecords records = RecordsOf(wide, {1, 2});
    ASSERT_EQ(records.Count(), 2);
    ASSERT_NE(records.Cells(1), nullptr);
    EXPECT_LT(records.Cells(1)->size(), 100001u);
    EXPECT_EQ(records.Width(1), 100001u);
    EXPECT_EQ(records.Width(2), 2u);
    EXPECT_EQ(records.Width(3), 0u);
    EXPECT_EQ(records.LineOf(2), 2);
}

}  // namespace
}  // namespace tovrel::test
