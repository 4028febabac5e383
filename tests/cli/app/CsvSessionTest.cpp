/*
 * Checks the editing session of one opened CSV: edits go in as CellEdit values, and the text to
 * save, the check result and the JSON view come out. Edited text is judged by splitting it into
 * cells again, untouched text by its bytes. Apply returns a refusal, or nothing when the edit was
 * taken, which is why success is written as ASSERT_FALSE. Text returns nothing while the session
 * holds a character that Shift_JIS lacks. Records count from 0 and columns from 1.
 */
#include "app/CsvSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tovrel::cli {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(TOVREL_SOURCE_DIR) / "examples/csv";
const std::filesystem::path kDefinitions =
    std::filesystem::path(TOVREL_SOURCE_DIR) / "examples/definitions";

// Binary mode keeps the line ends as they are, which the byte comparisons need. A file that cannot
// be opened reads as an empty string.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the text with the engine's own splitter and keeps the cells alone, so two texts that
// differ just in quoting or line ends compare equal.
std::vector<std::vector<std::string>> CellsOf(const std::string& shiftJis) {
    std::vector<std::vector<std::string>> cells;
    for (AppRecord& record : AppEngine::Split(shiftJis, TextEncoding::kShiftJis).records)
        cells.push_back(std::move(record.cells));
    return cells;
}

// Values an edit may set: texts that need quoting, Japanese, blanks, empty.
const char* const kValues[] = {"",           "0",      "005",  "山田　太郎", "a,b",
                               "say \"hi\"", "１２３", "ｶﾀｶﾅ", "line\nbreak"};

TEST(CsvSessionTest, ASavedFileReadsBackAsItsCellsOverEverySampleAndRandomEdits) {
    const AppEngine engine(kDefinitions);
    // The seed is fixed, so the same edits come again on each run as long as the folder lists its
    // samples in the same order.
    std::mt19937 random(24);
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        const std::string original = Read(entry.path());
        CsvSession session("s", original, entry.path(), entry.path().filename().string(), "", "",
                           engine);
        // Untouched, the text is the file's.
        ASSERT_EQ(session.Text(), original) << entry.path();
        std::vector<std::vector<std::string>> expected = CellsOf(original);
        ASSERT_FALSE(expected.empty()) << entry.path();
        for (int i = 0; i < 12; ++i) {
            const auto record = static_cast<int32_t>(random() % expected.size());
            // From 1 up to two past the record's end: with 7 cells the remainder is 0 to 8 and the
            // column 1 to 9. This covers edits that lengthen a record.
            const auto column = static_cast<int32_t>(random() % (expected[record].size() + 2) + 1);
            const std::string value = kValues[random() % std::size(kValues)];
            ASSERT_FALSE(session.Apply({CellEdit::Kind::kSet, record, column, value}));
            std::vector<std::string>& cells = expected[static_cast<size_t>(record)];
            // The width in the file, not the present one. A record may grow past it but gives up
            // empty cells at its end down to this width. With 7 cells, setting column 9 to "0"
            // makes 9 cells, and emptying it again brings back 7; emptying column 7 leaves 7.
            // Indexing the original by record works because the test never deletes one.
            const size_t had = CellsOf(original)[static_cast<size_t>(record)].size();
            if (static_cast<size_t>(column) > cells.size())
                cells.resize(static_cast<size_t>(column));
            cells[static_cast<size_t>(column - 1)] = value;
            while (cells.size() > had && cells.back().empty())
                cells.pop_back();
        }
        const std::optional<std::string> saved = session.Text();
        ASSERT_TRUE(saved);
        EXPECT_EQ(CellsOf(*saved), expected) << entry.path();
        // Every edit undone, the bytes are the file's again.
        while (session.Undo()) {
        }
        EXPECT_EQ(session.Text(), original) << entry.path();
        EXPECT_FALSE(session.Edited());
    }
}

TEST(CsvSessionTest, UntouchedRecordsKeepTheirBytes) {
    const AppEngine engine(kDefinitions);
    // Needless quotes, a blank before the line end, an empty line, mixed line ends and no final
    // one: details that writing the records anew would lose. The empty line is no record, so
    // record 1 is the one with x and y.
    const std::string original = "005,a,\"b\",c \r\n\r\n005,x,y\n005,p,q";
    CsvSession session("s", original, {}, "t.csv", "005", "1.0", engine);
    ASSERT_FALSE(session.Apply({CellEdit::Kind::kSet, 1, 2, "z"}));
    EXPECT_EQ(session.Text(), "005,a,\"b\",c \r\n\r\n005,z,y\n005,p,q");
    // The empty line after record 0 goes with it. The edit and the deletion are separate steps, so
    // it takes two undos to get back.
    ASSERT_FALSE(session.Apply({CellEdit::Kind::kDelete, 0, 0, ""}));
    EXPECT_EQ(session.Text(), "005,z,y\n005,p,q");
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Text(), original);
}

TEST(CsvSessionTest, RefusesAValueShiftJisCannotHoldAndNamesIt) {
    const AppEngine engine(kDefinitions);
    const std::string original = Read(kSamples / "kind005.csv");
    CsvSession session("s", original, {}, "t.csv", "", "", engine);
    // The last character lies outside the 16-bit range and code page 932 has no place for it. The
    // refusal names it as one code point, not as two surrogates, and the two characters before it
    // do not count against the edit.
    const std::optional<EditRefusal> refused =
        session.Apply({CellEdit::Kind::kSet, 0, 6, "山田\U00020BB7"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, "refused-character");
    EXPECT_EQ(refused->character, U'\U00020BB7');
    EXPECT_EQ(session.Text(), original);
    EXPECT_EQ(session.Revision(), 0);
}

TEST(CsvSessionTest, ChecksTheWholeFileAgainAfterEachEditAndNeverCallsAPartCheckClean) {
    const AppEngine engine(kDefinitions);
    const std::string clean = Read(kSamples / "kind005.csv");
    // The added header becomes record 0 and the real records move to 1 and later, until the
    // deletion below moves them back.
    CsvSession session("s", "kind,name\r\n" + clean, {}, "t.csv", "", "", engine);
    EXPECT_FALSE(session.Check().Clean());
    // The tool's hint names the header row.
    ASSERT_FALSE(session.Check().errors.empty());
    EXPECT_NE(session.Check().errors.front().hint.find("見出し"), std::string::npos)
        << session.Check().errors.front().hint;
    ASSERT_FALSE(session.Apply({CellEdit::Kind::kDelete, 0, 0, ""}));
    EXPECT_EQ(session.Options().kind, "005");  // taken again from the first record
    EXPECT_TRUE(session.Check().Clean());
    EXPECT_EQ(session.Check().recordsChecked, 3);
    // A record's name emptied: that record's error appears, the others stay clean.
    ASSERT_FALSE(session.Apply({CellEdit::Kind::kSet, 2, 6, ""}));
    ASSERT_EQ(session.Check().errors.size(), 1u);
    // The third of the three records, counted from 0. The view must give the same number under
    // "record".
    EXPECT_EQ(session.Check().errors[0].row, 2);
    EXPECT_EQ(session.View(false)["check"]["errors"][0]["record"], 2);
}

TEST(CsvSessionTest, AFileSavedAsUtf8IsReadAsUtf8AndWrittenAsShiftJis) {
    const AppEngine engine(kDefinitions);
    const std::string clean = Read(kSamples / "kind005.csv");
    const std::optional<std::string> utf8 = AppEngine::FromShiftJis(clean);
    ASSERT_TRUE(utf8);
    // The three bytes are the UTF-8 byte order mark. Comparing with the clean file shows that the
    // mark gets neither into the first cell nor into the saved text.
    CsvSession session("s", "\xEF\xBB\xBF" + *utf8, {}, "t.csv", "", "", engine);
    EXPECT_TRUE(session.CameAsUtf8());
    EXPECT_EQ(session.Text(), clean);
    EXPECT_TRUE(session.Check().Clean());
}

TEST(CsvSessionTest, AUtf8CharacterShiftJisCannotHoldIsNamedAndNotSavedAsAQuestionMark) {
    const AppEngine engine(kDefinitions);
    // No byte order mark here, so the encoding has to be told from the bytes themselves. Unlike an
    // edit, opening is not refused: the character stays in its cell, and Text fails until that
    // cell is changed.
    CsvSession session("s", "005,,5,6,1,山田\xF0\x9F\x98\x80,x\r\n", {}, "t.csv", "", "", engine);
    char32_t refused = 0;
    EXPECT_FALSE(session.Text(&refused));
    EXPECT_EQ(refused, U'\U0001F600');
    EXPECT_EQ(session.View(false)["unheld"][0]["codePoint"], 0x1F600);
    ASSERT_FALSE(session.Apply({CellEdit::Kind::kSet, 0, 6, "山田"}));
    const std::optional<std::string> text = session.Text();
    ASSERT_TRUE(text);
    EXPECT_EQ(AppEngine::FromShiftJis(*text), "005,,5,6,1,山田,x\r\n");
}

}  // namespace
}  // namespace tovrel::cli
