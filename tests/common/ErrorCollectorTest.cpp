/*
 * Exercises the collector through its public calls: errors go in as message number, row and
 * column, and come out as one comma-joined text. Taking that text sorts the entries, drops
 * duplicates and empties the collector, so a test has to look at the raw list and the row and cell
 * lookups before it calls Take. Fill and EntryText build large inputs together with the text
 * expected for them, and Split cuts a taken text back into entries for comparison. The remaining
 * tests cover the limit of 100000 entries, lookup speed, the spread of the cell hash and the
 * handing over of one list to another collector.
 */
#include "common/ErrorCollector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <tovrel/platform/Utf8.h>
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

// Taking is destructive: a second call on the same collector gives an empty text until something
// is recorded again.
std::string Take(ErrorCollector& r) {
    return Utf8::FromUtf16(r.TakeDetailText());
}

TEST(ErrorCollectorTest, EmptyCollectorGivesEmptyText) {
    ErrorCollector r;
    EXPECT_FALSE(r.HasErrors());
    EXPECT_EQ(Take(r), "");
    EXPECT_FALSE(r.HasErrors());
}

TEST(ErrorCollectorTest, SortsDropsDuplicatesAndKeepsTwoErrorsOfOneCell) {
    ErrorCollector r;
    // Seven calls, six distinct entries: cell 12/5 gets HCD6034E twice and HCD6037E once. The text
    // orders by row, then column, then code, so 3/0 comes before 3/40.
    r.AddError(HCD6034E, 12, 5);
    r.AddError(HCD6037E, 3, 40);
    r.AddError(HCD6034E, 12, 5);
    r.AddError(HCD6037E, 12, 5);
    r.AddError(HCD6026E, 99999, 2);
    r.AddError(HCD6063E, 0, 0);
    r.AddError(HCD6029E, 3, 0);
    EXPECT_EQ(r.GetErrorList().size(), 7u);  // duplicates stay until the text is taken
    EXPECT_EQ(Take(r),
              "00000-000-HCD6063E,00003-000-HCD6029E,00003-040-HCD6037E,00012-005-HCD6034E,"
              "00012-005-HCD6037E,99999-002-HCD6026E");
}

TEST(ErrorCollectorTest, IndexesAnswerPerCellAndPerRowAndEmptyAfterTake) {
    ErrorCollector r;
    r.AddError(HCD6034E, 4, 7);
    EXPECT_TRUE(r.HasErrors());
    EXPECT_TRUE(r.HasErrorAt(4, 7));
    EXPECT_FALSE(r.HasErrorAt(4, 8));
    // Row and column swapped must not match, which a key that merely added the two would get
    // wrong.
    EXPECT_FALSE(r.HasErrorAt(7, 4));
    EXPECT_TRUE(r.HasErrorInRow(4));
    EXPECT_FALSE(r.HasErrorInRow(7));
    EXPECT_EQ(Take(r), "00004-007-HCD6034E");
    EXPECT_FALSE(r.HasErrors());
    EXPECT_FALSE(r.HasErrorAt(4, 7));
    EXPECT_FALSE(r.HasErrorInRow(4));
    // The first take left nothing behind, so the entry is not reported twice.
    EXPECT_EQ(Take(r), "");
    r.AddError(HCD6034E, -1, -2);  // negative positions are distinct keys
    EXPECT_TRUE(r.HasErrorAt(-1, -2));
    EXPECT_FALSE(r.HasErrorAt(-2, -1));
    r.Clear();
    EXPECT_FALSE(r.HasErrorAt(-1, -2));
    EXPECT_FALSE(r.HasErrorInRow(-1));
}

TEST(ErrorCollectorTest, UnexpectedErrorReplacesEverything) {
    ErrorCollector r;
    for (int row = 1; row <= 1000; ++row)
        r.AddError(HCD6034E, row, 3);
    r.SetUnexpectedError();
    ASSERT_EQ(r.GetErrorList().size(), 1u);
    // The lookups must follow the replacement: row 5 had an entry a moment ago, and now only cell
    // 0/0 answers.
    EXPECT_FALSE(r.HasErrorInRow(5));
    EXPECT_TRUE(r.HasErrorAt(0, 0));
    EXPECT_EQ(Take(r), "00000-000-HCD6000E");
}

std::string EntryText(int row, int column, int32_t messageNo) {
    // Two ints of at most 11 characters, two dashes and the terminator need 25 bytes, so 32 hold
    // any row and column. Row 1, column 1 gives "00001-001-" before the code.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%05d-%03d-", row, column);
    return buffer + Utf8::FromUtf16(ErrorTable::CodeOf(messageNo));
}

// Records count distinct entries in reverse order; returns the sorted texts.
std::vector<std::string> Fill(ErrorCollector& r, int count) {
    std::vector<std::string> sorted;
    // Entry i lands in row 1 + i / 200 and column 1 + i % 200: 0 is 1/1, 199 is 1/200 and 200 is
    // 2/1. Counting up therefore yields the texts already in sorted order.
    for (int i = 0; i < count; ++i)
        sorted.push_back(EntryText(1 + i / 200, 1 + i % 200, HCD6034E));
    // Recorded backwards, so the expected order can only come from sorting at the take.
    for (int i = count - 1; i >= 0; --i)
        r.AddError(HCD6034E, 1 + i / 200, 1 + i % 200);
    return sorted;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last part comma is npos, and npos - start is still larger than what remains, so
        // substr stops at the end of the text. An empty text gives one empty part.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

TEST(ErrorCollectorTest, ExactlyTheLimitIsKeptWhole) {
    ErrorCollector r;
    const std::vector<std::string> expected = Fill(r, 100000);
    // This is call 100001 but still only 100000 distinct entries, so the cap must be applied after
    // duplicates are dropped.
    r.AddError(HCD6034E, 1, 1);  // a duplicate does not count
    EXPECT_EQ(Split(Take(r)), expected);
}

TEST(ErrorCollectorTest, OneMoreThanTheLimitEndsWithTheCapError) {
    ErrorCollector r;
    std::vector<std::string> expected = Fill(r, 100001);
    // With 100001 distinct entries the first 99999 stay and the cap error takes the last place,
    // 100000 in all. It stands at the end although its position 0/0 would sort first.
    expected.resize(99999);
    expected.push_back("00000-000-HCD6021E");
    EXPECT_EQ(Split(Take(r)), expected);
    EXPECT_FALSE(r.HasErrors());
    EXPECT_FALSE(r.HasErrorAt(0, 0));
}

TEST(ErrorCollectorTest, RowQuestionsStayFastWithManyEntries) {
    ErrorCollector r;
    Fill(r, 100000);
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (int row = 0; row < 100000; ++row)
        found += r.HasErrorInRow(row) ? 1 : 0;
    for (int row = 0; row < 100000; ++row)
        found += r.HasErrorAt(row, 3) ? 1 : 0;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Fill used rows 1 to 500, all with a column 3, so 500 rows and 500 cells answer yes. Row 0
    // and the rows from 501 on answer no.
    EXPECT_EQ(found, 1000);
    EXPECT_LT(elapsed, std::chrono::seconds(1));  // a scan per question would take minutes
}

// The cell index must spread cells that differ only in the row, as an
// error-heavy check records them (every record faulty in the same columns).
// The hash has 32 bits on every build, so this holds where size_t has 32.
TEST(ErrorCollectorTest, CellHashSpreadsRowsOfOneColumnOverBuckets) {
    struct Case {
        int32_t column;
        int32_t firstRow;
    };
    // The starting points include the all-zero cell 0/0 and large rows, 90000 to 99999, so the
    // spread is not proven for small numbers only.
    const Case cases[] = {{0, 0}, {7, 1}, {224, 1}, {189, 90000}};
    constexpr int32_t kRows = 10000;
    constexpr uint32_t kBuckets = 1021;  // a prime, as the set's bucket counts are
    for (const Case& c : cases) {
        std::set<uint32_t> hashes;
        std::set<uint32_t> buckets;
        std::set<uint32_t> lowBits;
        for (int32_t row = c.firstRow; row < c.firstRow + kRows; ++row) {
            const uint32_t hash = ErrorCollector::CellHash(ErrorCollector::CellKey(row, c.column));
            hashes.insert(hash);
            buckets.insert(hash % kBuckets);
            // The low ten bits are what a table with 1024 buckets would use; the prime modulus
            // above can hide weak low bits.
            lowBits.insert(hash & 0x3ffu);
        }
        SCOPED_TRACE(c.column);
        EXPECT_EQ(hashes.size(), static_cast<size_t>(kRows));
        // Integer arithmetic: 1021 * 9 / 10 is 918, so at least 919 buckets must be hit. The low
        // bits need at least 922 of 1024 values.
        EXPECT_GT(buckets.size(), kBuckets * 9 / 10);  // random spread fills all but a few
        EXPECT_GT(lowBits.size(), 1024u * 9 / 10);
    }
    // Row and column do not cancel out: the same numbers swapped differ.
    EXPECT_NE(ErrorCollector::CellHash(ErrorCollector::CellKey(3, 5)),
              ErrorCollector::CellHash(ErrorCollector::CellKey(5, 3)));
}

TEST(ErrorCollectorTest, HandOverAppendsInOrderAlsoToItself) {
    ErrorCollector run;
    run.AddError(HCD6034E, 2, 1);

    ErrorCollector parser;  // a private pass
    parser.AddError(HCD6029E, 1, 0);
    parser.AddError(HCD6024E, 1, 1);
    run.AddErrors(parser.GetErrorList());
    EXPECT_EQ(run.GetErrorList().size(), 3u);
    EXPECT_TRUE(run.HasErrorAt(1, 1));
    EXPECT_TRUE(run.HasErrorInRow(1));
    // The source list is only read: parser keeps its two entries after the hand-over.
    EXPECT_EQ(parser.GetErrorList().size(), 2u);

    // Source and target are the same list here, so appending must not be upset by the list growing
    // under it: three entries become exactly six, and the doubles vanish at the take.
    run.AddErrors(run.GetErrorList());  // handing over to itself
    EXPECT_EQ(run.GetErrorList().size(), 6u);
    EXPECT_EQ(Take(run), "00001-000-HCD6029E,00001-001-HCD6024E,00002-001-HCD6034E");
    EXPECT_FALSE(run.HasErrors());
}

}  // namespace
}  // namespace tovrel
