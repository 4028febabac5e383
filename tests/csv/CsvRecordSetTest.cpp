/*
 * Checks how CSV text turns into stored records and which file-level error it leaves. Most tests
 * build a TestReport with a kind and a column count, pass Parse a NUL-ended text, and compare the
 * stored cells and the detail text. Parse holds a wrong kind or column count until CheckFileLevel
 * reports it, while too many records or a null text fail Parse at once. The later tests compare
 * the ways to read the result: GetCell, Cell, the generic view, and readers set on another record
 * set, also from several threads.
 */
#include "csv/CsvRecordSet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CsvTestSupport.h"
#include "TestSupport.h"
#include "common/ErrorCollector.h"
#include "common/Text.h"
#include "csv/RecordView.h"

namespace tovrel {
namespace {

using test::CancellableJob;
using test::LogCapture;
using test::ResetCollector;
using test::Stored;
using test::Table;
using test::TakeDetail;
using test::ToSjis;

// A report set up as ReadFile / ReadData leave it before parsing.
class TestReport : public CsvRecordSet {
public:
    // Sets what the checks compare each record with, so that a text can be parsed without reading
    // a file. A column count of 0 means that no form is known.
    TestReport(const std::string& kind, int columns) : CsvRecordSet(test::TestErrors()) {
        kindCode_ = kind;
        columnCount_ = columns;
    }
};

// records is what must be stored: values without their enclosing quotes and outer blanks, with
// blank and single-column lines left out.
struct DialectCase {
    const char* name;
    std::string text;
    Table records;
};

class CsvRecordSetTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }
};

TEST_F(CsvRecordSetTest, Dialect) {
    using namespace std::string_literals;
    // A quote opens a quoted part only as the very first byte of a field; after its closing quote
    // the rest is ordinary text, so "a"b"c" gives ab"c". Blanks are judged by Shift_JIS
    // characters: 81 40 is the ideographic space and is trimmed, but 81 81 40 is the character 81
    // 81 followed by @, which must stay.
    const std::vector<DialectCase> cases = {
        {"quoted comma", "001,\"a,b\",c", {{"001", "a,b", "c"}}},
        {"doubled quote", "001,\"x\"\"y\"", {{"001", "x\"y"}}},
        {"quote inside a field is ordinary", "001,ab\"cd", {{"001", "ab\"cd"}}},
        {"quote after a blank is ordinary", "001, \"ab\"", {{"001", "\"ab\""}}},
        {"text after the closing quote", "001,\"ab\"cd,e", {{"001", "abcd", "e"}}},
        {"quotes after the closing quote", "001,\"a\"b\"c\"", {{"001", "ab\"c\""}}},
        {"empty last column", "001,a,", {{"001", "a", ""}}},
        {"empty quoted field", "001,\"\",b", {{"001", "", "b"}}},
        {"line break inside quotes", "001,\"l1\r\nl2\"", {{"001", "l1\r\nl2"}}},
        {"line breaks at the ends of a quoted value are trimmed",
         "001,\"\r\nab\r\n\"",
         {{"001", "ab"}}},
        {"no final record end", "001,a\r\n001,b", {{"001", "a"}, {"001", "b"}}},
        {"final CR LF gives no record", "001,a\r\n", {{"001", "a"}}},
        {"CR, LF and CR LF",
         "001,a\r001,b\n001,c\r\n001,d",
         {{"001", "a"}, {"001", "b"}, {"001", "c"}, {"001", "d"}}},
        {"LF CR is two record ends", "001,a\n\r001,b", {{"001", "a"}, {"001", "b"}}},
        {"blank lines are skipped",
         "\r\n  \r\n001,a\r\n\t\r\n\"\"\r\n001,b\r\n\r\n",
         {{"001", "a"}, {"001", "b"}}},
        {"single-column lines are not stored",
         "only\r\n001,a\r\n001\r\n001,b",
         {{"001", "a"}, {"001", "b"}}},
        {"unclosed quote runs to the end", "001,\"abc\r\n001,d", {{"001", "abc\r\n001,d"}}},
        {"NUL ends the text", "001,a\0,b\r\n001,c"s, {{"001", "a"}}},
        {"NUL inside quotes ends the text", "001,\"a\0b\"\r\n001,c"s, {{"001", "a"}}},
        {"trimming", " 001 ,\t a b \x81\x40\v\f", {{"001", "a b"}}},
        {"trail byte 0x40 is not a blank",
         "001,\x81\x81\x40,\x83\x40",
         {{"001", "\x81\x81\x40", "\x83\x40"}}},
        {"invalid bytes are kept", "001,\xFF\x80\xA0,\x82", {{"001", "\xFF\x80\xA0", "\x82"}}},
        {"lone lead byte at the end", "001,ab\x82", {{"001", "ab\x82"}}},
        {"empty text", "", {}},
        {"only blank lines", "\r\n\n\r  \r\n", {}},
    };
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        TestReport report("001", 2);
        // c_str passes no length, so the first NUL ends the text. The null second argument means
        // there is no job that could cancel the parse.
        EXPECT_TRUE(report.Parse(c.text.c_str(), nullptr));
        EXPECT_EQ(Stored(report), c.records);
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST_F(CsvRecordSetTest, KanjiValuesAreStoredAsShiftJisBytes) {
    const std::string name = ToSjis("　山田　太郎　");  // ideographic spaces around
    TestReport report("005", 2);
    ASSERT_TRUE(report.Parse(("005," + name).c_str(), nullptr));
    EXPECT_EQ(*report.GetCell(0, 1), ToSjis("山田　太郎"));
}

// detail reads record-column-code, both counted from 1: 00002-001-HCD6024E is the first column of
// record 2. Column 000 marks a problem of the record as a whole, such as its number of values.
struct CheckCase {
    const char* name;
    std::string text;
    bool parses;
    std::string detail;  // after ValidateCsv
};

TEST_F(CsvRecordSetTest, FileLevelChecksHoldOnlyTheFirstProblem) {
    // The kind is checked before the number of values, so the line X, wrong in both, reports
    // HCD6025E. Records are numbered as stored: in the case with 001 alone on its line one record
    // is stored before it, so it is checked as record 2 and fails with 1 value instead of 3.
    const std::vector<CheckCase> cases = {
        {"all fine", "001,a,b\r\n001,c,d", true, ""},
        {"wrong kind first, then everything wrong", "002,a,b\r\n,x\r\n001,a,b,c\r\n003", true,
         "00001-001-HCD6025E"},
        {"empty kind", "001,a,b\r\n,a,b\r\n002,a,b", true, "00002-001-HCD6024E"},
        {"one column too many", "001,a,b\r\n001,a,b\r\n001,a,b,c", true, "00003-000-HCD6029E"},
        {"too few columns", "001,a", true, "00001-000-HCD6029E"},
        {"blank lines get no number", "001,a,b\r\n\r\n001,a,b,c", true, "00002-000-HCD6029E"},
        {"kind compared after trimming", " 001 ,a,b", true, ""},
        {"kind compared byte for byte", "0001,a,b", true, "00001-001-HCD6025E"},
        {"UTF-8 byte-order mark stays in column 1",
         "\xEF\xBB\xBF"
         "001,a,b",
         true, "00001-001-HCD6025E"},
        // A single-column line is checked under the number the next stored
        // record will get.
        {"single-column line is checked", "001,a,b\r\n001\r\n001,a,b", true, "00002-000-HCD6029E"},
        {"single-column line of another kind", "X\r\n001,a,b", true, "00001-001-HCD6025E"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        TestReport report("001", 3);
        EXPECT_EQ(report.Parse(c.text.c_str(), nullptr), c.parses);
        EXPECT_EQ(TakeDetail(), "");  // held, not yet reported
        EXPECT_EQ(report.CheckFileLevel(), c.detail.empty());
        EXPECT_EQ(TakeDetail(), c.detail);
    }
}

// A record wider than the form fails the file whatever its values: of it
// one value more than the form's columns is kept and the rest only counted,
// so that a line of millions of empty fields costs no stored value each.
// The file-level outcome is the one every value would give.
TEST_F(CsvRecordSetTest, ARecordWiderThanTheFormKeepsOneValueMore) {
    // A million commas after 001 separate 1000001 values, the count expected in valuesRead.
    const std::string million = "001" + std::string(1000000, ',');
    std::string thenTooMany = million + "\r\n";
    // The wide record counts as stored, so kMaxRecords more lines exceed the limit by one.
    for (int i = 0; i < CsvRecordSet::kMaxRecords; ++i)
        thenTooMany += "001,a,b\r\n";
    // Against a form of 3 columns a wide record keeps 3 + 1 = 4 values; with no form a fixed
    // limit, kMaxValuesUnknownForm, takes the place of that sum. wideRecord counts from 0, while
    // the record number in detail counts from 1.
    struct WideCase {
        const char* name;
        std::string text;
        int columns;  // the form's; 0: a text parsed alone
        bool parses;
        const char* detail;
        int wideRecord;     // its index
        size_t kept;        // its values stored
        size_t valuesRead;  // its values in the text
    };
    const std::vector<WideCase> cases = {
        {"two values too many", "001,a,b,c,d", 3, true, "00001-000-HCD6029E", 0, 4, 5},
        {"a million empty values", million, 3, true, "00001-000-HCD6029E", 0, 4, 1000001},
        {"after a record held", "001,a\r\n" + million, 3, true, "00001-000-HCD6029E", 1, 4,
         1000001},
        {"of another kind", "002" + million.substr(3), 3, true, "00001-001-HCD6025E", 0, 4,
         1000001},
        {"then too many records", thenTooMany, 3, false, "", 0, 4, 1000001},
        {"without a form", million, 0, true, "00001-000-HCD6029E", 0,
         CsvRecordSet::kMaxValuesUnknownForm, 1000001},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        TestReport report("001", c.columns);
        EXPECT_EQ(report.Parse(c.text.c_str(), nullptr), c.parses);
        // A failed Parse has reported its own error under 00000-000, the place of no record. The
        // column count problem held for the wide record does not show up beside it.
        if (!c.parses) {
            EXPECT_EQ(TakeDetail(), "00000-000-HCD6019E");  // parsing went on to the end
            continue;
        }
        EXPECT_FALSE(report.CheckFileLevel());
        EXPECT_EQ(TakeDetail(), c.detail);
        EXPECT_EQ(static_cast<size_t>(report.ColumnCount(c.wideRecord)), c.kept);
        // ColumnCount gives the values stored, ValueCount the values the text had.
        EXPECT_EQ(report.ValueCount(c.wideRecord), c.valuesRead);
        // The wide record is the last one in the cases that get here, and an index past the end
        // gives 0.
        EXPECT_EQ(report.ValueCount(c.wideRecord + 1), 0u);
    }
}

TEST_F(CsvRecordSetTest, ValidateCsvLogsTheHeldProblem) {
    LogCapture log;
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {",a,b", "電子的控除証明書等種類が設定されていません。"},
        {"002,a,b", "電子的控除証明書等種類が指定した電子的控除証明書等の種類と一致していません。"},
        {"001,a", "読み込んだCSVファイルの項目数が正しくありません。"},
    };
    for (const auto& c : cases) {
        ResetCollector();
        TestReport report("001", 3);
        ASSERT_TRUE(report.Parse(c.text.c_str(), nullptr));
        EXPECT_FALSE(report.CheckFileLevel());
        EXPECT_TRUE(log.Has("CsvRecordSet::CheckFileLevel", c.message)) << c.message;
    }
}

std::string Lines(int count, const std::string& line) {
    std::string text;
    text.reserve(static_cast<size_t>(count) * (line.size() + 2));
    for (int i = 0; i < count; ++i)
        text += line + "\r\n";
    return text;
}

TEST_F(CsvRecordSetTest, TenThousandRecordsAreTheLimit) {
    LogCapture log;
    const std::string full = Lines(CsvRecordSet::kMaxRecords, "001,a");
    {
        TestReport report("001", 2);
        EXPECT_TRUE(report.Parse((full + "\r\n \r\n\r\n").c_str(), nullptr));
        EXPECT_EQ(report.RecordCount(), 10000);
        EXPECT_TRUE(report.CheckFileLevel());
        EXPECT_EQ(TakeDetail(), "");
    }
    // Whatever line follows the full set, the limit is the error reported, even where the line
    // itself has a wrong kind or number of values.
    for (const std::string extra : {"001,a", "001", "x", "002,a,b"}) {
        SCOPED_TRACE(extra);
        ResetCollector();
        TestReport report("001", 2);
        EXPECT_FALSE(report.Parse((full + extra + "\r\n001,a").c_str(), nullptr));
        EXPECT_EQ(report.RecordCount(), 10000);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6019E");
    }
    EXPECT_TRUE(
        log.Has("CsvRecordSet::ValidateRecord", "作成可能なデータ件数「10000件」を超えました。"));
}

TEST_F(CsvRecordSetTest, SingleColumnLinesAloneNeverReachTheLimit) {
    // 10000 single-column lines are checked, never stored, never too many.
    TestReport report("001", 2);
    EXPECT_TRUE(report.Parse(Lines(10001, "001").c_str(), nullptr));
    EXPECT_EQ(report.RecordCount(), 0);
    EXPECT_FALSE(report.CheckFileLevel());
    // With nothing stored, each line is checked under number 1, and the first one's missing column
    // is the problem held.
    EXPECT_EQ(TakeDetail(), "00001-000-HCD6029E");
}

// Random mixes of the bytes that steer the parser never crash it, and
// whatever is stored keeps the row model's promises.
TEST_F(CsvRecordSetTest, ArbitraryBytesParseSafely) {
    // Holds both halves of the ideographic space, 81 and 40, so that they meet in random order,
    // but no NUL, which would end the text early. The elements are single bytes, so sizeof gives
    // their number.
    const char alphabet[] = {',', '"', '\r', '\n', 'a', ' ', '\x81', '\x40', '\xFF', '\t', '0'};
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 400, ' ');
        for (char& c : text)
            c = alphabet[random() % sizeof alphabet];
        ResetCollector();
        TestReport report("a", 3);
        // At most 399 bytes cannot hold 10000 records, and other problems are only held, so Parse
        // has to succeed.
        ASSERT_TRUE(report.Parse(text.c_str(), nullptr)) << round;
        for (int r = 0; r < report.RecordCount(); ++r) {
            ASSERT_NE(report.GetCell(r, 1), nullptr);  // never a single column
            for (int c = 0; report.GetCell(r, c) != nullptr; ++c) {
                const std::string& v = *report.GetCell(r, c);
                EXPECT_EQ(std::string(TrimAnsiView(v)), v);
            }
        }
        // The result depends on the random text; the call only has to return.
        report.CheckFileLevel();
    }
}

TEST_F(CsvRecordSetTest, CancelStopsAfterTheCurrentRecordWithSuccess) {
    CancellableJob job;
    job.cancel = true;
    TestReport report("001", 2);
    // The cancel is set before the parse starts, yet the first record is stored, because it is
    // looked at after a record. True therefore does not prove that the whole text was read.
    EXPECT_TRUE(report.Parse("001,a\r\n001,b\r\n001,c", &job.job));
    EXPECT_EQ(report.RecordCount(), 1);
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(CsvRecordSetTest, NullTextIsUnexpected) {
    TestReport report("001", 2);
    EXPECT_FALSE(report.Parse(nullptr, nullptr));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(CsvRecordSetTest, HugeSingleFieldIsStoredWhole) {
    const std::string big(8 << 20, 'x');
    for (const std::string& text : {"001,\"" + big + "\"", "001," + big, "001,\"" + big}) {
        TestReport report("001", 2);
        ASSERT_TRUE(report.Parse(text.c_str(), nullptr));
        ASSERT_EQ(report.RecordCount(), 1);
        EXPECT_EQ(report.GetCell(0, 1)->size(), big.size());
    }
}

TEST_F(CsvRecordSetTest, ColumnTermTrimsAndEndsRecords) {
    TestReport report("001", 2);
    std::string value = " 001 ";
    // Called without Parse: the value is trimmed and taken, the caller's string is left empty for
    // the next column, and true as second argument ends the record.
    EXPECT_TRUE(report.ColumnTerm(value, false));
    EXPECT_TRUE(value.empty());
    value = "b\t";
    EXPECT_TRUE(report.ColumnTerm(value, true));
    EXPECT_EQ(Stored(report), (Table{{"001", "b"}}));
}

TEST_F(CsvRecordSetTest, CellsAndTheGenericViewSeeTheSameRecords) {
    TestReport report("001", 3);
    // The blank line and the single-column line are not stored, so indexes 0, 1 and 2 are the
    // first, fourth and fifth lines.
    ASSERT_TRUE(report.Parse("001,a,b\r\n\r\nsingle\r\n001,c,d\r\n001,e", nullptr));
    ASSERT_EQ(report.RecordCount(), 3);

    // Bounds-checked access: null outside the records, also per record.
    EXPECT_EQ(*report.GetCell(1, 2), "d");
    EXPECT_EQ(report.GetCell(-1, 0), nullptr);
    EXPECT_EQ(report.GetCell(3, 0), nullptr);
    EXPECT_EQ(report.GetCell(0, -1), nullptr);
    EXPECT_EQ(report.GetCell(0, 3), nullptr);
    EXPECT_EQ(report.GetCell(2, 2), nullptr);  // the short last record
    EXPECT_EQ(*report.GetCell(2, 1), "e");

    RecordView* generic = report.View();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetCount(), 0);  // filled only on request
    ASSERT_TRUE(report.CopyRecords());
    ASSERT_EQ(generic->GetCount(), 3);
    // Columns -1 and 3 lie just outside the form, and column 2 is missing in the last record; the
    // view must be null in the same places.
    for (int r = 0; r < 3; ++r)
        for (int c = -1; c <= 3; ++c) {
            const std::string* cell = report.GetCell(r, c);
            const std::string* seen = generic->GetColumnValue(r, c);
            ASSERT_EQ(cell == nullptr, seen == nullptr) << r << "," << c;
            if (cell != nullptr) {
                EXPECT_EQ(cell, seen);  // one stored copy
            }
        }
    EXPECT_EQ(generic->GetColumnValue(3, 0), nullptr);
    EXPECT_EQ(generic->GetColumnValue(-1, 0), nullptr);
}

// The stored values are places in the text read or in the buffer of
// assembled values; every way of reading them gives the same text, on any
// thread, and a new read replaces what an earlier one stored.
TEST_F(CsvRecordSetTest, ValuesReadTheSameThroughEveryAccessAndThread) {
    TestReport report("001", 4);
    // plain and last can be read straight from the text, while "quo""ted" x must be put together
    // as quo"ted x. The empty quotes and the lone tab both give an empty value, which is still a
    // cell.
    const std::string text = "001, plain ,\"quo\"\"ted\" x,\"\"\r\n001,\"a,b\",\t,last";
    ASSERT_TRUE(report.Parse(text.c_str(), nullptr));
    const Table expected{{"001", "plain", "quo\"ted x", ""}, {"001", "a,b", "", "last"}};
    EXPECT_EQ(Stored(report), expected);
    EXPECT_EQ(report.ColumnCount(1), 4);
    EXPECT_EQ(report.ColumnCount(2), 0);
    // No value at all marks a cell outside the records, which keeps it apart from an empty one.
    EXPECT_FALSE(report.Cell(1, 4).has_value());
    EXPECT_FALSE(report.Cell(-1, 0).has_value());

    // Copies (one thread at a time) and views (any number at once) agree.
    for (int r = 0; r < report.RecordCount(); ++r)
        for (int c = 0; c < report.ColumnCount(r); ++c) {
            const std::string* copy = report.GetCell(r, c);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(*copy, *report.Cell(r, c));
        }
    std::vector<Table> seen(4);
    {
        std::vector<std::jthread> readers;
        for (Table& table : seen)
            readers.emplace_back([&report, &table] {
                // The threads read through Cell, as GetCell makes its copies inside the shared
                // report.
                for (int round = 0; round < 50; ++round) {
                    table.clear();
                    for (int r = 0; r < report.RecordCount(); ++r) {
                        std::vector<std::string> row;
                        for (int c = 0; c < report.ColumnCount(r); ++c)
                            row.emplace_back(*report.Cell(r, c));
                        table.push_back(row);
                    }
                }
            });
    }
    for (const Table& table : seen)
        EXPECT_EQ(table, expected);

    ASSERT_TRUE(report.Parse("001,new,\"v\",w", nullptr));
    EXPECT_EQ(Stored(report), (Table{{"001", "new", "v", "w"}}));
}

// A reader made on a record set reads the set's records, long values and
// values put together from quoted parts included, with copies of its own:
// reading through it leaves the set's copies as they were, and readers on
// several threads read at once while the set's own thread reads too.
TEST_F(CsvRecordSetTest, ReadersShareTheRecordsAndKeepCopiesOfTheirOwn) {
    TestReport report("001", 3);
    const std::string longValue(300, 'L');
    const std::string text = "001,a,\"q\"\"1\"\r\n001," + longValue + ",b\r\n001,c,d";
    ASSERT_TRUE(report.Parse(text.c_str(), nullptr));
    const Table expected{{"001", "a", "q\"1"}, {"001", longValue, "b"}, {"001", "c", "d"}};

    ErrorCollector readerErrors;
    // The reader gets its records from report, with no Parse of its own, and reports to a separate
    // collector.
    const CsvRecordSet reader(readerErrors, report);
    EXPECT_EQ(reader.RecordCount(), 3);
    EXPECT_EQ(Stored(reader), expected);
    const CsvRecordSet readerOfReader(readerErrors, reader);
    EXPECT_EQ(Stored(readerOfReader), expected);
    EXPECT_EQ(reader.GetCell(3, 0), nullptr);

    // held points to the report's copy of q"1. The reads through reader must neither move it nor
    // overwrite it, so both the address and the text are compared again.
    const std::string* held = report.GetCell(0, 2);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(reader.GetCell(0, 2), held);
    EXPECT_EQ(*reader.GetCell(2, 2), "d");  // another record, in the reader's copies
    EXPECT_EQ(report.GetCell(0, 2), held);  // the set's copy still stands
    EXPECT_EQ(*held, "q\"1");

    std::vector<Table> seen(4);
    {
        std::vector<std::jthread> readers;
        for (Table& table : seen)
            readers.emplace_back([&report, &table] {
                ErrorCollector own;
                const CsvRecordSet mine(own, report);
                for (int round = 0; round < 50; ++round)
                    table = Stored(mine);
            });
        for (int round = 0; round < 50; ++round)
            EXPECT_EQ(Stored(report), expected);
    }
    for (const Table& table : seen)
        EXPECT_EQ(table, expected);
    // Asking for a cell outside the records, as above, is no error.
    EXPECT_FALSE(readerErrors.HasErrors());
}

// Lengths of 255 bytes and more are kept apart from the short ones; a line
// that is not stored takes its long values with it.
TEST_F(CsvRecordSetTest, LongValuesKeepTheirLengthsAmongShortOnes) {
    const std::string l254(254, 'a');
    const std::string l255(255, 'b');
    const std::string l300(300, 'c');
    TestReport report("001", 3);
    // The second line is a single column and is dropped. If its length of 300 stayed among the
    // long ones, the values after it would take the wrong entries and the last could read as 300
    // bytes instead of 255.
    const std::string text =
        "001," + l255 + "," + l254 + "\r\n" + l300 + "\r\n001,\"" + l300 + "\",x\r\n001,y," + l255;
    ASSERT_TRUE(report.Parse(text.c_str(), nullptr));
    EXPECT_EQ(Stored(report), (Table{{"001", l255, l254}, {"001", l300, "x"}, {"001", "y", l255}}));
}

}  // namespace

}  // namespace tovrel
