// The mistakes clerks make when they save or hand over a file, each as such
// a file, and the hint the tool sets beside the error table's message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kDefinitions = TOVREL_SOURCE_DIR "/examples/definitions";
const std::string kSample = TOVREL_SOURCE_DIR "/examples/csv/kind005.csv";

// The bundled kind 005 sample (Shift_JIS, CR LF) with its first record's
// cell of a column (1-based) replaced.
std::string SampleWith(int column, const std::string& sjisValue) {
    // Counts commas from the start of the file, so just the first record changes: column 1 leaves
    // start at 0, column 3 skips two commas. The column must exist in the record, or the count
    // runs on into the next line. Searching bytes works in Shift_JIS because the second byte of a
    // character is 0x40 or above, never a comma or CR.
    std::string text = ReadFileBytes(kSample);
    size_t start = 0;
    for (int c = 1; c < column; ++c)
        start = text.find(',', start) + 1;
    // The record's last cell ends at the CR instead of a comma. The value goes in as it stands, so
    // it must already be Shift_JIS.
    return text.replace(start, text.find_first_of(",\r", start) - start, sjisValue);
}

// The sample's first record as UTF-8: its cells that are not ASCII
// written anew.
std::string Utf8Record() {
    const std::string text = ReadFileBytes(kSample);
    std::vector<std::string> cells;
    const std::string line = text.substr(0, text.find('\r'));
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        cells.push_back(line.substr(start, comma - start));
        // The last cell has no comma after it: substr cuts the huge npos - start to what is left
        // of the line, and the cell is stored before the loop stops.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Indexes count from 0: cells[5] is column 6 and cells[223] is column 224, the last, so the
    // sample's first record needs at least 224 cells. Another non-ASCII cell in it would have to
    // be replaced here too, or its Shift_JIS bytes would end up in the UTF-8 text.
    cells[5] = "山田　太郎";
    cells[6] = "東京都千代田区";
    cells[25] = "日本年金協会";
    cells[223] = "作成担当";
    // An empty record stands for "no cell added yet", which holds because the first cell is not
    // empty; otherwise a comma, and with it a column, would be lost.
    std::string record;
    for (const std::string& cell : cells)
        record += (record.empty() ? "" : ",") + cell;
    return record + "\r\n";
}

std::string Replaced(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from)
            c = to;
    return text;
}

TEST(ErrorHintsTest, EachMistakeOfAClerkGetsItsHintBesideTheMessage) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kSample);
    // This folder holds just the TEG800 definition, so a run for kind 005 finds no TEG840 and the
    // hint can list what is there.
    const std::string noForm = (dir.path() / "no-form").string();
    fs::create_directory(noForm);
    fs::copy_file(kDefinitions + "/TEG800_1.1_vld.xml", noForm + "/TEG800_1.1_vld.xml");
    fs::copy_file(kDefinitions + "/TEG800_1.1_tpl.xml", noForm + "/TEG800_1.1_tpl.xml");
    struct Case {
        const char* mistake;
        std::string bytes;
        std::string code;  // of the error that carries the hint
        std::string hint;  // a part of it
        // The defaults suit the unchanged sample, so a case names just what differs. Values are
        // given by position: the English case has to repeat the kind, version and folder to reach
        // the language.
        std::string kind = "005";
        std::string version = "1.0";
        std::string definitions = kDefinitions;
        std::string language = "ja";
    };
    // The lengths miss the form's by one: nine digits where the column takes exactly 10, 31
    // letters where it takes at most 30. The BOM case puts its three bytes before the unchanged
    // Shift_JIS sample, so the BOM by itself must bring the hint; the case without one needs the
    // UTF-8 cells of Utf8Record.
    const std::vector<Case> cases = {
        {"saved as UTF-8 with a BOM", "\xEF\xBB\xBF" + sample, "HCD6025E",
         "ファイルが UTF-8（BOM "
         "付き）で保存されています。Shift_JIS（CP932）で保存し直してください。"},
        {"saved as UTF-8", Utf8Record(), "HCD6023E", "ファイルが UTF-8 で保存されているようです。"},
        {"a header row", ToSjis("種類,グループ,年号\r\n") + sample, "HCD6025E",
         "1 行目は見出し行のようです（「種類」）。見出し行を削除してください。"},
        {"leading zeros dropped from the kind", SampleWith(1, "5"), "HCD6025E",
         "「5」は「005」の先頭の 0 が表計算ソフトで消えたもののようです。"},
        {"leading zeros dropped from a number", SampleWith(5, "234567890"), "HCD6037E",
         "この列は 10 文字です（値は 9 文字）。先頭の 0 が表計算ソフトで消えていないか"},
        {"tab-separated", Replaced(sample, ',', '\t'), "HCD6025E",
         "ファイルがタブ区切りのようです。"},
        {"an empty file", "", "HCD6013E", "ファイルが空です（0 バイト）。"},
        {"the wrong kind", sample, "HCD6025E",
         "ファイルは種類 005 のものです。--kind 005 を指定してください", "004"},
        {"a version the folder lacks", sample, "HCD6022E",
         "定義フォルダにある TEG840 の様式バージョン: 1.0。", "005", "2.0"},
        {"a definitions folder without the form", sample, "HCD6022E",
         "定義フォルダに TEG840 の定義がありません。あるのは: 001 TEG800 1.1。", "005", "1.0",
         noForm},
        {"half-width katakana", SampleWith(7, ToSjis("ﾄｳｷｮｳ")), "HCD6023E",
         "使えない文字: 「ﾄ」→「ト」、「ｳ」→「ウ」、「ｷ」→「キ」、「ｮ」→「ョ」"},
        {"a name too long, in English", SampleWith(6, std::string(31, 'a')), "HCD6036E",
         "This column takes at most 30 characters (the value has 31 characters).", "005", "1.0",
         kDefinitions, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        const std::string csv = dir.Write("mistake.csv", c.bytes).string();
        const std::vector<std::string> args = {
            "check",       "--kind", c.kind,     "--form-version", c.version, "--definitions",
            c.definitions, "--lang", c.language, "--json",         csv};
        const ToolOutput r = ToolProcess::Run(args);
        ASSERT_NE(r.exitCode, 0) << r.out << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        // Keeps the first error with the expected code, as several may share it. The pointer leads
        // into j, so j must outlive it.
        const nlohmann::json* found = nullptr;
        for (const nlohmann::json& e : j.at("errors"))
            if (e.at("code") == c.code && found == nullptr)
                found = &e;
        ASSERT_NE(found, nullptr) << r.out;
        // A hint that is not a string, such as JSON null, is read as empty text, so the
        // expectation fails and prints the output instead of get throwing.
        EXPECT_THAT(found->at("hint").is_string() ? found->at("hint").get<std::string>() : "",
                    HasSubstr(c.hint))
            << r.out;
        // Beside the table's message, never in its place.
        EXPECT_FALSE(found->at("message").get<std::string>().empty());
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// The hint of the first error of the code at the column; empty for none.
std::string HintAt(const std::string& jsonText, const std::string& code, long column) {
    const nlohmann::json j = nlohmann::json::parse(jsonText);
    for (const nlohmann::json& e : j.at("errors"))
        if (e.at("code") == code && e.at("column") == column)
            return e.at("hint").is_string() ? e.at("hint").get<std::string>() : "";
    // A missing error gives this text and an error without a hint gives an empty string, so a
    // failed match shows which of the two happened.
    return "<no " + code + " at column " + std::to_string(column) + ">";
}

// A Western year or date where the form wants an era one: the hint gives
// the era form, never a length that leads to 25 for 2025 (令和25年).
TEST(ErrorHintsTest, AWesternYearOrDateInAnEraColumnGetsItsEraForm) {
    TempDir dir;
    struct Case {
        const char* typed;
        int column;  // 3, 4: the year's era and year; 21 to 24: the issue date's
        std::string value;
        std::string code;  // the error at the column
        std::string hint;  // a part of it
        std::string language = "ja";
    };
    // An era year is the Western year less the year before the era's first: 2025 - 2018 = 7 for
    // Reiwa, 1985 - 1925 = 60 for Showa. 2019 falls in two eras that meet on 1 May. At column 4
    // the hint gives both; at column 22 the record's own month and day, 15 January, come before
    // the change and leave Heisei, 2019 - 1988 = 31.
    const std::vector<Case> cases = {
        {"a year in the year column", 4, "2025", "HCD6042E",
         "「2025」は西暦の年のようです。和暦で入力してください（西暦の年を 2 桁に縮めないでくだ"
         "さい）: 令和7年: 元号 5、年 07。"},
        {"a year in the era column", 3, "2025", "HCD6143E", "令和7年: 元号 5、年 07。"},
        {"the year two eras share", 4, "2019", "HCD6042E",
         "平成31年: 元号 4、年 31（5月1日より前）、または 令和1年: 元号 5、年 01（5月1日から）。"},
        {"a date in an era date's era column", 21, "2025/01/15", "HCD6143E",
         "「2025/01/15」は西暦の日付のようです。和暦で入力してください（西暦の年を 2 桁に縮めな"
         "いでください）: 令和7年1月15日: 元号 5、年 07、月 1、日 15。"},
        {"a date of eight digits in the year column", 22, "20190430", "HCD6042E",
         "平成31年4月30日: 元号 4、年 31、月 4、日 30。"},
        {"a date with hyphens", 22, "2019-05-01", "HCD6037E",
         "令和1年5月1日: 元号 5、年 01、月 5、日 1。"},
        {"a year alone takes its record's month and day", 22, "2019", "HCD6042E",
         "平成31年1月15日: 元号 4、年 31、月 1、日 15。"},
        {"an era the column does not take", 3, "1985", "HCD6143E",
         "昭和60年: 元号 3、年 60。この列の元号は 4、5 のいずれかです。"},
        {"in English", 4, "2025", "HCD6042E",
         "\"2025\" looks like a Western year; give it in the era calendar (do not shorten the "
         "Western year to two digits): Reiwa 7: era 5, year 07.",
         "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string csv = dir.Write("era.csv", SampleWith(c.column, c.value)).string();
        const ToolOutput r = ToolProcess::Run({"check", "--kind", "005", "--definitions",
                                               kDefinitions, "--lang", c.language, "--json", csv});
        ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
        const std::string hint = HintAt(r.out, c.code, c.column);
        EXPECT_THAT(hint, HasSubstr(c.hint));
        EXPECT_THAT(hint, Not(HasSubstr("2 文字まで")));
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// Without --kind, a file saved the wrong way is checked as the kind it
// meant: the same hint as with --kind, and the data's fault (exit 1), never
// an argument error of --kind.
TEST(ErrorHintsTest, WithoutTheKindASavingMistakeGetsTheSameHint) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kSample);
    struct Case {
        const char* mistake;
        std::string bytes;
        std::string hint;  // a part of the first error's
        std::string note;  // a part of what standard error says of the kind
    };
    const std::vector<Case> cases = {
        {"saved as UTF-8 with a BOM", "\xEF\xBB\xBF" + sample,
         "ファイルが UTF-8（BOM 付き）で保存されています。", "ファイルの先頭に BOM があります"},
        {"a header row", ToSjis("種類,グループ,年号\r\n") + sample,
         "1 行目は見出し行のようです（「種類」）。",
         "最初の行の列 1 は「種類」で、見出し行のようです"},
        {"leading zeros dropped", SampleWith(1, "5"),
         "「5」は「005」の先頭の 0 が表計算ソフトで消えた",
         "最初のレコードの列 1「5」から。先頭の 0 が消えたもののようです"},
        {"tab-separated", Replaced(sample, ',', '\t'), "ファイルがタブ区切りのようです。",
         "最初の行は「005<TAB>」で始まります。タブ区切りのようです"},
        {"saved as UTF-8", Utf8Record(), "ファイルが UTF-8 で保存されているようです。",
         "--kind 005（ファイルの最初のレコードの列 1 から）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        const std::string csv = dir.Write("mistake.csv", c.bytes).string();
        // No --lang is given either, so the expected texts rely on Japanese being what the tool
        // uses when no language is named.
        const ToolOutput r =
            ToolProcess::Run({"check", "--definitions", kDefinitions, "--json", csv});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j.at("status"), "errors");
        // Has to come before the index below: on a non-const JSON array, [0] of an empty one adds
        // a null element, and at("row") on that throws.
        ASSERT_FALSE(j.at("errors").empty());
        EXPECT_NE(j["errors"][0].at("row"), 99999);
        // Joins the hints of all errors, since a case names no code and the hint may sit on a
        // later error.
        std::string hints;
        for (const nlohmann::json& e : j.at("errors"))
            hints += e.at("hint").is_string() ? e.at("hint").get<std::string>() : "";
        EXPECT_THAT(hints, HasSubstr(c.hint));
        EXPECT_THAT(r.err, HasSubstr(c.note));
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// Hands f each line without its CR LF and adds that again afterwards, so f can add or cut at the
// line's very end. Every line, the last one too, must end in CR LF, because the next is taken to
// start two bytes after the match.
std::string EachLine(const std::string& text, const std::function<std::string(std::string)>& f) {
    std::string result;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        result += f(text.substr(start, end - start)) + "\r\n";
        start = end + 2;
    }
    return result;
}

// A record of the wrong width: its count, the form's, and the likely cause.
TEST(ErrorHintsTest, AWrongColumnCountSaysTheFormsCountAndTheLikelyCause) {
    TempDir dir;
    const std::string sample = ReadFileBytes(kSample);
    struct Case {
        const char* mistake;
        std::string bytes;
        std::string hint;
    };
    // From 224 columns, a comma at the end makes 225 and cutting from the last comma leaves 223.
    // The third case swaps "005," (four bytes) for "005,a,", which also makes 225. Two cases thus
    // share a count but expect different hints, so the count by itself cannot decide the cause.
    const std::vector<Case> cases = {
        {"a comma after every line", EachLine(sample, [](const std::string& l) { return l + ","; }),
         "このレコードは 225 列、様式 TEG840 は 224 列です。各行の末尾に余分なカンマがあるようで"
         "す。"},
        {"the empty columns at the end left out",
         EachLine(sample, [](const std::string& l) { return l.substr(0, l.rfind(',')); }),
         "このレコードは 223 列、様式 TEG840 は 224 列です。表計算ソフトが末尾の空の列を保存しな"
         "かったようです。224 列になるよう"},
        {"a comma inside a value",
         EachLine(sample, [](const std::string& l) { return "005,a," + l.substr(4); }),
         "このレコードは 225 列、様式 TEG840 は 224 列です。余分な列がないか"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        const std::string csv = dir.Write("width.csv", c.bytes).string();
        const ToolOutput r = ToolProcess::Run(
            {"check", "--kind", "005", "--definitions", kDefinitions, "--json", csv});
        ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
        // A wrong count concerns the whole record, so its error is looked up at column 0, while
        // cells count from 1.
        EXPECT_THAT(HintAt(r.out, "HCD6029E", 0), HasSubstr(c.hint));
    }
}

}  // namespace
}  // namespace tovrel::test
