// The tool `tovrel`, run as a process on fixture files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "HeadlessChromium.h"
#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The macro has to be a string literal, since it is joined to "/defs" at compile time. Tests that
// need other definitions copy this folder and change the copy.
const std::string kDefs = TOVREL_TEST_DATA "/defs";

// Gives the bare record, without a line end and not yet converted by ToSjis. Tests that assemble
// their own file add "\r\n" and convert the whole text at the end.
std::string Record(int n, bool withName = true) {
    return ToolRecord(n, withName);
}

// Records count from 1, so the default withoutName of 0 matches none and every record is valid.
// Csv(3, 2) gives three records of which the second has an empty name, the standard way here to
// get exactly one error.
std::string Csv(int count, int withoutName = 0) {
    return ToolCsv(count, withoutName);
}

// Splits at line feeds without keeping them. "a\nb\n" and "a\nb" both give two lines and an empty
// text gives none, while an empty line in the middle stays as an empty string. Matching the whole
// result with ElementsAre therefore also proves that nothing else was printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The condition sets end before the body reads it, which is why it can be declared without a
    // value.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// GoogleTest builds a new fixture object for each test, so every test has a dir_ of its own and
// file names such as clean.csv can be reused between tests. The helpers return complete argument
// lists, ready for ToolProcess::Run.
class ToolRunnerTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) const {
        return dir_.Write(name, bytes).string();
    }
    // An existing folder is accepted, as create_directory only reports that it made nothing. The
    // parent has to exist.
    std::string Folder(const std::string& name) const {
        fs::create_directory(dir_.path() / name);
        return (dir_.path() / name).string();
    }
    // The CSV path is always the last argument and extra goes right before it. Tests that insert
    // more options at end() - 1 depend on this order.
    static std::vector<std::string> Check(const std::string& csv,
                                          std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"check", "--kind",        "005", "--form-version",
                                         "1.0",   "--definitions", kDefs};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(csv);
        return args;
    }
    // Has the layout of Check with the --software value that conversions require. Passing "-" as
    // csv makes the tool read standard input, which the test then supplies as the second argument
    // of Run.
    static std::vector<std::string> ConvertData(const std::string& csv,
                                                std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"convert-data", "--kind",        "005", "--form-version",
                                         "1.0",          "--definitions", kDefs, "--software",
                                         "soft"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(csv);
        return args;
    }
    TempDir dir_;
};

// Standard output holds only the error lines; the summary goes to standard
// error, in Japanese unless --lang en, and --quiet leaves it out.
TEST_F(ToolRunnerTest, ACleanFileSaysSoOnStandardErrorOnly) {
    // The whole of standard error is compared below, not a part of it, so one extra line, a
    // progress display for instance, fails the test.
    const std::string csv = Write("clean.csv", Csv(3));
    const ToolOutput r = ToolProcess::Run(Check(csv));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // No progress bar: standard error is no terminal.
    EXPECT_EQ(r.err, "check: エラーなし（3 レコード）\n");
    const ToolOutput en = ToolProcess::Run(Check(csv, {"--lang", "en"}));
    EXPECT_EQ(en.err, "check: no errors in 3 records\n");
    // Joining the two streams lets one comparison show that both are empty.
    const ToolOutput quiet = ToolProcess::Run(Check(csv, {"--quiet"}));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

TEST_F(ToolRunnerTest, RecordErrorsArePrintedOnePerLineWithTheirMessages) {
    // Record 2 lacks its name, which is cell 6, so the one line starts with record 2, column 6 and
    // the code. The line number in the brackets is that of the CSV file.
    const ToolOutput r = ToolProcess::Run(Check(Write("errors.csv", Csv(3, 2))));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(
        Lines(r.out),
        ElementsAre("2 6 HCD6034E 必須項目が空です。値を設定してください。（name、2行目）"));
    EXPECT_EQ(r.err, "check: エラー 1 件\n");
    const ToolOutput en = ToolProcess::Run(Check(Write("errors.csv", Csv(3, 2)), {"--lang", "en"}));
    EXPECT_THAT(
        Lines(en.out),
        ElementsAre("2 6 HCD6034E 必須項目が空です。値を設定してください。 (name, line 2)"));
}

TEST_F(ToolRunnerTest, OptionValuesReachTheComponentAsGiven) {
    const std::string csv = Write("clean.csv", Csv(1));
    // firstLine is matched as a prefix of standard output. An empty one matches any output, so the
    // case that has it rests on its exit code.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* firstLine;
    };
    // In these refusals the line starts with 99999 in place of a record number, and the next
    // number tells which argument was refused: 1 for the CSV file, 2 for the kind, 3 for the form
    // version, 4 for the definitions, 5 for the software and 7 for the output folder. Blanks
    // around a value are accepted, as in " 005 " and "\t1.0", but an empty value is refused with
    // exit code 3 and is not a usage error.
    const std::vector<Case> cases = {
        {{"check", "--kind", "", "--form-version", "1.0", "--definitions", kDefs, csv},
         3,
         "99999 2 HCD6026E "
         "指定された電子的控除証明書等種類が正しくありません。正しい電子的控除証明書等種類を指定し"
         "てください。（--kind）\n"},
        {{"check", "--kind=", "--form-version", "1.0", "--definitions", kDefs, csv},
         3,
         "99999 2 HCD6026E"},
        {{"check", "--kind", " 005 ", "--form-version", "\t1.0", "--definitions", kDefs, csv},
         0,
         ""},
        {{"check", "--kind", "005", "--form-version", "", "--definitions", kDefs, csv},
         3,
         "99999 3 HCD6022E"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", "", csv},
         3,
         "99999 4 HCD6011E"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, ""},
         3,
         "99999 1 HCD6010E"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
          "", csv},
         3,
         "99999 5 HCD6031E"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
          "s", "--output", (dir_.path() / "nowhere").string(), csv},
         3,
         "99999 7 HCD6016E"},
        // A missing file, an unknown kind, a folder without definitions.
        {Check((dir_.path() / "missing.csv").string()), 3, "99999 1 HCD6013E"},
        {{"check", "--kind", "009", "--form-version", "1.0", "--definitions", kDefs, csv},
         3,
         "99999 2 HCD6026E"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", Folder("empty"), csv},
         3,
         "99999 3 HCD6022E"},
    };
    for (const Case& c : cases) {
        const ToolOutput r = ToolProcess::Run(c.args);
        // The expected line is added to the failure text because it is what tells the cases of the
        // table apart.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.firstLine << r.err;
        EXPECT_THAT(r.out, StartsWith(c.firstLine));
    }
}

TEST_F(ToolRunnerTest, UsageErrorsExitWithTwoAndPrintNothingOnStandardOutput) {
    const std::string csv = Write("clean.csv", Csv(1));
    struct Case {
        std::vector<std::string> args;
        const char* problem;    // what the line says is wrong, in Japanese
        const char* inEnglish;  // and with --lang en after the subcommand; null: not asked
    };
    // Each case has to fail while the arguments are read, before any CSV is opened. In the one
    // with "--report" followed by csv, the option takes the path as its value, so CSVFILE is what
    // is missing. The convert-data case gives --output, which that subcommand does not have, so
    // both it and its value are left over and the message uses the plural.
    const std::vector<Case> cases = {
        {{}, "tovrel: サブコマンドを指定してください", nullptr},
        {{"verify", csv}, "tovrel: 「verify」はサブコマンドではありません", nullptr},
        {{"check", "--lang", "fr", csv},
         "tovrel check: --lang: 「fr」は使えません（ja、en のいずれか）",
         nullptr},
        {{"help", "verify"}, "tovrel help: 「verify」はサブコマンドではありません", nullptr},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs},
         "tovrel check: CSVFILE を指定してください",
         "tovrel check: CSVFILE is required"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--lines",
          csv},
         "tovrel check: 次の引数は使えません: --lines",
         "tovrel check: the following argument was not expected: --lines"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, csv},
         "tovrel convert: --software を指定してください",
         "tovrel convert: --software is required"},
        {{"convert-data", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs,
          "--software", "s", "--output", "x", csv},
         "tovrel convert-data: 次の引数は使えません: ",
         "tovrel convert-data: the following arguments were not expected: "},
        {{"check", "--kind", "005", "--form-version", "1.0", "--report", csv},
         "tovrel check: CSVFILE を指定してください",
         "tovrel check: CSVFILE is required"},
        {{"check", "--kind"},
         "tovrel check: --kind に値（KIND）を指定してください",
         "tovrel check: --kind needs a value (KIND)"},
        {{"explain", "HCD6034E", "HCD6035E"},
         "tovrel explain: 次の引数は使えません: HCD6035E",
         "tovrel explain: the following argument was not expected: HCD6035E"},
    };
    for (const Case& c : cases) {
        const ToolOutput r = ToolProcess::Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
        // One line that says what is wrong and how the command is used.
        EXPECT_THAT(Lines(r.err),
                    ElementsAre(AllOf(StartsWith(c.problem), HasSubstr("。使い方: tovrel"),
                                      EndsWith(" --help）"))))
            << ::testing::PrintToString(c.args);
        // The case without any arguments must have a null here, because the insertion below needs
        // a first element to go after.
        if (c.inEnglish == nullptr)
            continue;
        std::vector<std::string> english = c.args;
        // The language goes directly after the subcommand, ahead of the faulty part. Appended at
        // the end it could be taken as the value of an unfinished option: "check --kind" would
        // become "check --kind --lang en".
        english.insert(english.begin() + 1, {"--lang", "en"});
        const ToolOutput en = ToolProcess::Run(english);
        EXPECT_EQ(en.exitCode, 2);
        EXPECT_THAT(Lines(en.err),
                    ElementsAre(AllOf(StartsWith(c.inEnglish), HasSubstr("; usage: tovrel"),
                                      EndsWith("--help tells more)"))))
            << ::testing::PrintToString(english);
    }
}

TEST_F(ToolRunnerTest, JsonIsExactlyOneObjectOfTheFixedShape) {
    const ToolOutput r = ToolProcess::Run(Check(Write("errors.csv", Csv(3, 2)), {"--json"}));
    EXPECT_EQ(r.exitCode, 1);
    // ASSERT rather than EXPECT, so a run that printed nothing or several lines stops here with a
    // clear failure instead of a parse error below.
    ASSERT_THAT(Lines(r.out), ::testing::SizeIs(1));
    // With --json the summary for people still goes to standard error, which keeps standard output
    // parseable as a whole.
    EXPECT_EQ(r.err, "check: エラー 1 件\n");
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.at("hresult"), "E_FAIL");
    // The error text writes the same place as the entry below with padding: record 2 as five
    // digits, column 6 as three, then the code.
    EXPECT_EQ(j.at("error"), "00002-006-HCD6034E");
    ASSERT_EQ(j.at("errors").size(), 1u);
    const nlohmann::json& e = j.at("errors")[0];
    EXPECT_EQ(e.at("row"), 2);
    EXPECT_EQ(e.at("column"), 6);
    EXPECT_EQ(e.at("code"), "HCD6034E");
    EXPECT_EQ(e.at("message"), "必須項目が空です。値を設定してください。");
    EXPECT_EQ(j.at("documents"), nlohmann::json::array());

    // Written piece by piece, it still has the bytes of one dump of the whole
    // object.
    const auto dump = [](const std::string& text) {
        // ordered_json keeps the keys in the order they were read; plain json would sort them and
        // the comparison would fail on order alone. The arguments ask for a compact dump (-1) that
        // leaves Japanese text unescaped (false) and substitutes invalid UTF-8 instead of
        // throwing. The tool ends its object with one line feed, so one is added.
        return nlohmann::ordered_json::parse(text).dump(
                   -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
               "\n";
    };
    EXPECT_EQ(r.out, dump(r.out));
    // The same check on an object whose documents array is filled, since the error case above
    // leaves it empty.
    const ToolOutput documents =
        ToolProcess::Run(ConvertData(Write("three.csv", Csv(3)), {"--json"}));
    EXPECT_EQ(documents.exitCode, 0) << documents.err;
    EXPECT_EQ(documents.out, dump(documents.out));

    // Without errors the same keys are still there, with "" and an empty array as values, so a
    // reader need not test whether they exist.
    const ToolOutput clean = ToolProcess::Run(Check(Write("clean.csv", Csv(2)), {"--json"}));
    EXPECT_EQ(clean.exitCode, 0);
    const nlohmann::json c = nlohmann::json::parse(clean.out);
    EXPECT_EQ(c.at("hresult"), "S_OK");
    EXPECT_EQ(c.at("error"), "");
    EXPECT_EQ(c.at("errors"), nlohmann::json::array());
}

TEST_F(ToolRunnerTest, ConvertWritesTheFilesAndListsThem) {
    const std::string out = Folder("out");
    const ToolOutput r = ToolProcess::Run(
        {"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
         "soft", "--producer", "作成者", "--output", out, Write("three.csv", Csv(3))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // Three documents and the result list, which comes last. ASSERT guards the indexing below.
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)], out + "/国民年金保険料等控除証明書_0000" +
                                                     std::to_string(i + 1) + "_山田　太郎" +
                                                     std::to_string(i + 1) + ".xml");
        EXPECT_TRUE(fs::exists(lines[static_cast<size_t>(i)]));
    }
    EXPECT_THAT(lines[3], StartsWith(out + "/保存結果_"));
    EXPECT_TRUE(fs::exists(lines[3]));
    EXPECT_EQ(r.err, "convert: 文書 3 件、書き出し先 " + out + "\n");
    // Counting the folder's entries shows that the tool left no file it did not list: the three
    // documents and the result list make 4.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
}

TEST_F(ToolRunnerTest, ConvertWithoutOutputKeepsTheDocumentsInMemory) {
    const ToolOutput r =
        ToolProcess::Run({"convert", "--kind", "005", "--form-version", "1.0", "--definitions",
                          kDefs, "--software", "soft", Write("two.csv", Csv(2))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    // Without an output folder there are no paths to list, so each document is shown by a line of
    // quoted CSV fields that starts with its number and name.
    EXPECT_THAT(lines[0], StartsWith("\"00001\",\"山田　太郎1\""));
    EXPECT_EQ(r.err, "convert: 文書 2 件（メモリ内）\n");
}

TEST_F(ToolRunnerTest, ConvertDataGivesTheSameDocumentsAsTextAsLinesAndFromStandardInput) {
    const std::string csv = Write("three.csv", Csv(3));
    const ToolOutput text = ToolProcess::Run(ConvertData(csv, {"--json"}));
    const ToolOutput lines = ToolProcess::Run(ConvertData(csv, {"--json", "--lines"}));
    // The same bytes as in the file, sent through standard input, so any difference in the
    // documents comes from the way they were read.
    const ToolOutput input = ToolProcess::Run(ConvertData("-", {"--json"}), Csv(3));
    // The three results are held against the first one. That one is compared with itself too,
    // which adds nothing but keeps the checks on status and count in one loop.
    for (const ToolOutput* r : {&text, &lines, &input}) {
        EXPECT_EQ(r->exitCode, 0) << r->err;
        const nlohmann::json j = nlohmann::json::parse(r->out);
        EXPECT_EQ(j.at("hresult"), "S_OK");
        ASSERT_EQ(j.at("documents").size(), 3u);
        const nlohmann::json reference = nlohmann::json::parse(text.out);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(j["documents"][i]["csv"], reference["documents"][i]["csv"]);
            // The text begins with the stylesheet instruction, so the string in the JSON carries
            // no XML declaration in front of it.
            EXPECT_THAT(j["documents"][i]["xml"].get<std::string>(),
                        StartsWith("<?xml-stylesheet"));
        }
    }
    const ToolOutput plain = ToolProcess::Run(ConvertData(csv, {"--lang", "en"}));
    EXPECT_EQ(plain.err, "convert-data: 3 documents in memory\n");
}

TEST_F(ToolRunnerTest, ConvertDataReportsRecordErrorsAndUnreadableInput) {
    // Record 3 lacks its name. One faulty record is enough for the conversion to give no documents
    // at all, although records 1 and 2 are valid.
    const ToolOutput errors = ToolProcess::Run(ConvertData("-", {"--lines"}), Csv(3, 3));
    EXPECT_EQ(errors.exitCode, 1);
    EXPECT_THAT(Lines(errors.out), ElementsAre(StartsWith("3 6 HCD6034E ")));
    EXPECT_EQ(errors.err, "convert-data: エラー 1 件、文書なし\n");
    // For a missing file convert-data exits with 3, as check does, but the file's name is looked
    // for on standard error here, whereas check reports the refusal as a 99999 line on standard
    // output.
    const ToolOutput missing =
        ToolProcess::Run(ConvertData((dir_.path() / "missing.csv").string()));
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_THAT(missing.err, HasSubstr("missing.csv"));
}

// Cancelled once the first file is there: the tool waits for the end of the
// run and leaves no file of its own behind.
TEST_F(ToolRunnerTest, InterruptCancelsTheConversionAndRemovesItsFiles) {
    const std::string out = Folder("out");
    // 5000 records keep the conversion busy long enough for the signal to arrive while files are
    // still being written. With a handful the run could be over first.
    ToolProcess tool({"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs,
                      "--software", "soft", "--output", out, Write("many.csv", Csv(5000))});
    // The deadline keeps a tool that never writes from hanging the test. The signal is then sent
    // anyway, and the checks below decide.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::is_empty(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tool.Signal(SIGINT);
    const ToolOutput r = tool.Wait();
    // ToolProcess gives 128 + signal for a killed child as well, so 130 alone does not show that
    // the tool ended in an orderly way. The closing message and the emptied folder below do.
    EXPECT_EQ(r.exitCode, 128 + SIGINT);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, EndsWith("convert: 取り消しました\n"));
    EXPECT_TRUE(fs::is_empty(out));
}

// An interrupt once the run has ended (the tool is still printing its
// documents into a full pipe) neither hides the output nor changes the exit
// status.
TEST_F(ToolRunnerTest, AnInterruptAfterTheRunChangesNothing) {
    ToolProcess tool(ConvertData(Write("many.csv", Csv(200)), {"--json"}));
    // The tool prints only once the run has ended.
    ASSERT_TRUE(tool.WaitForOutput(120000));
    // WaitForOutput has read nothing, so the pipe stays full and the tool is held in its write
    // while both signals arrive. Wait then starts to drain it.
    tool.Signal(SIGINT);
    tool.Signal(SIGTERM);
    const ToolOutput r = tool.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Shows that the premise of the test held: with less output than this the tool could have
    // written everything and ended before the signals came.
    ASSERT_GT(r.out.size(), 65536u);  // more than a pipe holds
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["documents"].size(), 200u);
}

TEST_F(ToolRunnerTest, HelpVersionAndExplainAnswerOnStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        // Parts looked for anywhere in standard output, in no particular order. A part that holds
        // "\n" also fixes which text follows on the next line.
        std::vector<std::string> shown;
    };
    // The explain cases show how much context an entry needs. With --kind and --definitions the
    // record and column are spelled out along with the column's name; without them only the
    // message appears. Blanks around an entry and a lower-case code are accepted.
    const std::vector<Case> cases = {
        {{"--help"}, {"check", "convert", "convert-data", "explain", "--version", "Examples:"}},
        {{"check", "--help"},
         {"(--kind 005)", "(--form-version 1.0)", "(--definitions ", "(--json", "(--report ",
          "CSVFILE", "Usage: tovrel check"}},
        {{"convert", "--help"},
         {"(--kind ", "(--form-version ", "(--definitions ", "(--software ", "(--producer ",
          "(--output ", "(--json", "(--report "}},
        {{"convert-data", "--help"},
         {"(--kind ", "(--form-version ", "(--definitions ", "(--software ", "(--producer ",
          "(--lines)", "(--json", "(--report ", "standard input"}},
        {{"explain", "--help"}, {"CODE", "tovrel explain HCD6034E"}},
        {{"--version"},
         {std::string("tovrel ") + TOVREL_VERSION + "\ncommit ", "\nXML library Xerces-C++ 3.",
          "\ndefinitions " TOVREL_SOURCE_DIR "/examples/definitions"}},
        {{"help"}, {"check", "convert", "convert-data", "explain", "Exit status: 0 success"}},
        {{"help", "check"}, {"Usage: tovrel check [OPTIONS] CSVFILE", "(--lang en)", "(--quiet)"}},
        {{"explain", "00002-006-HCD6034E", "--kind", "005", "--definitions", kDefs},
         {"HCD6034E 必須項目が空です。値を設定してください。\nレコード 2、列 6（name）: CSV "
          "ファイルのレコード 2 の列 6（name）を直してください。\n"}},
        {{"explain", "HCD6034E"}, {"HCD6034E 必須項目が空です。値を設定してください。\n"}},
        {{"explain", " 00002-006-hcd6034e "},
         {"HCD6034E 必須項目が空です。値を設定してください。\n"}},
    };
    for (const Case& c : cases) {
        const ToolOutput r = ToolProcess::Run(c.args);
        EXPECT_EQ(r.exitCode, 0) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_EQ(r.err, "") << ::testing::PrintToString(c.args);
        for (const std::string& text : c.shown)
            EXPECT_THAT(r.out, HasSubstr(text)) << ::testing::PrintToString(c.args);
    }

    // The usage line once, whichever way the help is asked for.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"check", "--help"}, {"help", "convert"}}) {
        // The first and the last position are equal when the text occurs no more than once.
        const std::string text = ToolProcess::Run(args).out;
        EXPECT_EQ(text.find("Usage:"), text.rfind("Usage:")) << text;
    }

    const std::vector<std::string> all = Lines(ToolProcess::Run({"explain"}).out);
    // The number of entries in the error table. It has to change together with the table, as do
    // the first and last entries checked below when those are affected.
    ASSERT_EQ(all.size(), 84u);
    EXPECT_EQ(all.front(), "HCD6000E 想定しないエラーが発生しました。");
    EXPECT_EQ(all.back(), "HCD6174E 証明年分と同じ年分を設定してください。");

    // An unknown code is treated as a usage error: status 2, nothing on standard output and one
    // line on standard error.
    const ToolOutput unknown = ToolProcess::Run({"explain", "HCD9999E"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_THAT(Lines(unknown.err),
                ElementsAre(HasSubstr("「HCD9999E」はエラー表のコードではありません")));
    EXPECT_THAT(ToolProcess::Run({"explain", "HCD9999E", "--lang", "en"}).err,
                HasSubstr("\"HCD9999E\" is not an error code"));
}

// Without --definitions: the examples of the source tree for the tool of the
// build tree; share/tovrel/definitions beside an installed tool.
TEST_F(ToolRunnerTest, WithoutDefinitionsTheBundledOnesAreUsed) {
    const ToolOutput built =
        ToolProcess::Run({"check", "--kind", "005", "--form-version", "1.0",
                          std::string(TOVREL_SOURCE_DIR) + "/examples/csv/kind005.csv"});
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    EXPECT_EQ(built.err, "check: エラーなし（3 レコード）\n");

    // Lays out a small installation in the temporary folder: the tool in bin and its definitions
    // in share/tovrel/definitions under the same prefix. The copy has to find them from its own
    // place, as no option names them.
    const fs::path prefix = dir_.path() / "prefix";
    fs::create_directories(prefix / "bin");
    const fs::path tool = prefix / "bin" / "tovrel";
    fs::copy_file(TOVREL_TOOL_PATH, tool);
    const fs::path installed = prefix / "share" / "tovrel" / "definitions";
    // The folder exists but is still empty for the first run. That the run fails shows the copied
    // tool uses this folder and does not fall back to the definitions of the source tree.
    fs::create_directories(installed);
    const std::string csv = Write("two.csv", Csv(2));
    const std::vector<std::string> args = {"check", "--kind", "005", "--form-version", "1.0", csv};

    const ToolOutput empty = ToolProcess::RunProgram(tool.string(), args);
    EXPECT_EQ(empty.exitCode, 3);  // the component's own check reports it
    EXPECT_THAT(empty.out, StartsWith("99999 "));

    // Without a recursive option fs::copy takes only the files directly in kDefs, and it puts them
    // into the existing folder. The arguments of the second run are the same, so the change from 3
    // to 0 comes from these files alone.
    fs::copy(kDefs, installed);
    const ToolOutput found = ToolProcess::RunProgram(tool.string(), args);
    EXPECT_EQ(found.exitCode, 0) << found.out << found.err;
    EXPECT_THAT(ToolProcess::RunProgram(tool.string(), {"check", "--help"}).out,
                HasSubstr(installed.string()));
}

// A name in Shift_JIS bytes, as on a shared drive: a name handed to the
// component is refused for what it is, and a report never holds the bytes.
TEST_F(ToolRunnerTest, NamesThatAreNotUtf8AreRefusedOrShownAsText) {
    // The name is written as raw bytes so that it does not depend on the encoding of the source.
    // The bytes are not valid UTF-8, which is the whole point of the name; the content of the file
    // is an ordinary valid CSV.
    const std::string name = Write("\x83\x65\x83\x58\x83\x67.csv", Csv(2));
    const std::string report = dir_.Path("r.html");
    // check hands the name on, so it is refused with 3 before anything is checked, and the report
    // asked for is not created either.
    const ToolOutput check = ToolProcess::Run(Check(name, {"--report", report}));
    EXPECT_EQ(check.exitCode, 3);
    EXPECT_EQ(check.out, "");
    EXPECT_THAT(check.err, HasSubstr(" は UTF-8 ではないため扱えません。"));
    EXPECT_FALSE(fs::exists(report));

    // Read by the tool itself, the file converts; its name is shown as text.
    const ToolOutput data = ToolProcess::Run(ConvertData(name, {"--report", report}));
    EXPECT_EQ(data.exitCode, 0) << data.err;
    const std::string page = ReadFileBytes(report);
    EXPECT_THAT(page, HasSubstr(".csv"));
    // A page that survives the way to wide characters and back unchanged holds no bytes that had
    // to be replaced. This is compared over the whole page, as the file name may appear in several
    // places.
    EXPECT_EQ(Narrow(Widen(page)), page) << "the page is not valid UTF-8";
}

// Adds what the report tests share: definitions with a hostile column name and a run that hands
// back the page. The report always goes to report.html in the test's folder, so a second run in
// one test writes to the same path.
class ReportTest : public ToolRunnerTest {
protected:
    // The fixture definitions, with a column name that needs escaping.
    std::string Definitions() const {
        // Works on a copy, since the fixture folder serves all tests. It can be called once per
        // test: a second fs::copy would meet files that already exist and throw.
        const fs::path defs = dir_.path() / "defs";
        fs::create_directory(defs);
        fs::copy(kDefs, defs);
        const fs::path vld = defs / "TEG840_1.0_vld.xml";
        std::string text = ReadFileBytes(vld);
        const std::string id = "id=\"name\"";
        // The replacement is XML, so the parser turns the entities back into characters and the
        // column's name becomes "na<i>me</i>". The page has to escape it again. Should the fixture
        // no longer hold id="name", find gives npos and replace throws, so the test cannot go on
        // with an unchanged file.
        text.replace(text.find(id), id.size(), "id=\"na&lt;i&gt;me&lt;/i&gt;\"");
        dir_.Write("defs/TEG840_1.0_vld.xml", text);
        return defs.string();
    }
    // args has to end with the CSV path, as the report options go in right before it. A wrong exit
    // code is recorded but does not stop the test, and a report that was not written comes back as
    // an empty string, so the caller's checks on its content fail as well.
    std::string ReportOf(const std::vector<std::string>& args, int exitCode) const {
        const std::string report = dir_.Path("report.html");
        std::vector<std::string> all = args;
        all.insert(all.end() - 1, {"--lang", "en", "--report", report});
        const ToolOutput r = ToolProcess::Run(all);
        EXPECT_EQ(r.exitCode, exitCode) << r.out << r.err;
        return fs::exists(report) ? ReadFileBytes(report) : std::string();
    }
};

// Columns count from 1, so column 6 is the name, which ToolRecord keeps in cells[5].
std::string RecordWith(int n, int column, const std::string& value) {
    return ToolRecordWith(n, column, value);
}
// Moves on by one character after each hit, so overlapping matches would count separately. The
// markup looked for here cannot overlap itself.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// 40 records; record 2 lacks its name, record 31 has a name too long that
// holds markup.
std::string GridCsv() {
    std::string text;
    for (int i = 1; i <= 40; ++i) {
        if (i == 2)
            text += Record(i, false);
        else if (i == 31)
            text += RecordWith(i, 6, "<script>alert(1)</script>と長すぎる名前の値");
        else
            text += Record(i);
        text += "\r\n";
    }
    return ToSjis(text);
}

TEST_F(ReportTest, RecordsWithErrorsFormAGridAndTheRestIsSummarised) {
    // Definitions also writes into the test's folder, so the changed copy has to be there before
    // the tool runs.
    const std::string defs = Definitions();
    const std::string page = ReportOf({"check", "--kind", "005", "--form-version", "1.0",
                                       "--definitions", defs, Write("grid.csv", GridCsv())},
                                      1);
    // The summary and the errors by code.
    for (const char* part :
         {"<th>operation</th><td>check</td>", "<th>kind</th><td>005</td>",
          "<th>form version</th><td>1.0</td>", "<th>records</th><td>40</td>",
          "<td class=\"fail\">check: 2 errors</td>",
          "<td><code>HCD6034E</code></td><td class=\"n\">1</td><td>必須項目が空です。"})
        EXPECT_THAT(page, HasSubstr(part));
    // The erroneous cells, marked, with their codes and messages as text.
    EXPECT_THAT(page, HasSubstr("<tr class=\"rec\" id=\"r2\"><th>2<span class=\"line\">line "
                                "2</span><span class=\"cols\">col. 6</span></th><td "
                                "data-c=\"1\">005</td>"));
    // The failing cell of record 2 has no text of its own, so the page puts "(empty)" there to
    // give the mark something to show. Code and message follow inside the same cell.
    EXPECT_THAT(page, HasSubstr("<td class=\"err\" data-c=\"6\" data-col=\"6\" "
                                "data-codes=\"HCD6034E\"><span "
                                "class=\"empty\">(empty)</span><span class=\"msg\"><code>"
                                "HCD6034E</code> 必須項目が空です。値を設定してください。</span>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"err\" data-c=\"6\" data-col=\"6\" "
                                "data-codes=\"HCD6036E\">"
                                "&lt;script&gt;alert(1)&lt;/script&gt;と長すぎる名前の値"));
    // Records 2 and 31 have one faulty cell each. A count of 2 shows that no neighbouring cell was
    // marked along with them.
    EXPECT_EQ(Count(page, "<td class=\"err\""), 2u);
    // Records without errors, in ranges.
    EXPECT_THAT(page, HasSubstr(">record 1: no errors<"));
    // Of the 40 records only 2 and 31 have errors, so the others fall into three runs: 1, 3 to 30
    // and 32 to 40. A run of one record uses the singular.
    EXPECT_THAT(page, HasSubstr(">records 3–30: no errors<"));
    EXPECT_THAT(page, HasSubstr(">records 32–40: no errors<"));
    // Column names of the definition as headings, escaped; nothing from the
    // data or the definition becomes markup: the page's one script is its own.
    EXPECT_THAT(page, HasSubstr("<span class=\"col\">6</span><br>na&lt;i&gt;me&lt;/i&gt;</th>"));
    // Record 31 brings a "<script>" in its name. Escaped it reads "&lt;script&gt;" and does not
    // count, so a second hit would mean that data had become markup. The next check does the same
    // for the column name from the definitions.
    EXPECT_EQ(Count(page, "<script"), 1u);
    EXPECT_THAT(page, Not(HasSubstr("<i>")));
    EXPECT_THAT(page, Not(HasSubstr("://")));  // nothing is fetched
}

TEST_F(ReportTest, WholeFileRecordAndArgumentErrorsStandAboveTheGrid) {
    // Without an input the tool reads the file named in args. exitCode defaults to 1, record
    // errors, so only the case of the refused argument states its own.
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> input;
        std::vector<std::string> shown;
        int exitCode = 1;
    };
    // Cuts record 2 after 40 bytes: 20 for the first five cells with their commas, 17 for the name
    // and its comma, 3 for the first character of the address. That leaves 7 cells of 224, and the
    // cut falls between two characters, so the text can still be converted by ToSjis.
    const std::string shortRecord =
        ToSjis(Record(1) + "\r\n" + Record(2).substr(0, 40) + "\r\n" + Record(3) + "\r\n");
    const std::vector<Case> cases = {
        {Check((dir_.path() / "missing.csv").string()),
         std::nullopt,
         {"<span class=\"where\">argument 1 (CSVFILE)</span>: <code>HCD6013E</code>",
          "Checking did not start: an argument was refused (CSVFILE, HCD6013E); no record was "
          "checked."},
         3},
        {Check(Write("short.csv", shortRecord)),
         std::nullopt,
         {"<span class=\"where\">record 2 (the whole record), line 2</span>: <code>HCD6029E</code>",
          std::string("<th class=\"err\" data-col=\"0\" data-codes=\"HCD6029E\">2<span ") +
              "class=\"line\">line 2</span><span class=\"msg\">",
          ">record 1: not checked<", ">record 3: not checked<",
          std::string("<p class=\"stop\">Checking stopped at record 2 (HCD6029E): the file ") +
              "was refused as a whole, so records 1–3 were not checked.</p>"}},
        // An error in the year shows the era beside it: one check reads both.
        {Check(Write("year.csv", ToSjis(Record(1) + "\r\n" + RecordWith(2, 4, "x") + "\r\n"))),
         std::nullopt,
         {"<th>record</th><th data-c=\"1\" class=\"ctx\"><span class=\"col\">1</span><br>kind</th>"
          "<th data-c=\"2\" class=\"ctx\"><span class=\"col\">2</span><br>group</th>"
          "<th data-c=\"6\" class=\"ctx\"><span class=\"col\">6</span><br>name</th>"
          "<th data-c=\"7\" class=\"ctx\"><span class=\"col\">7</span><br>address</th>"
          "<th data-c=\"3\"><span class=\"col\">3</span><br>yearEra</th>"
          "<th data-c=\"4\" class=\"ecol\"><span class=\"col\">4</span><br>year</th></tr>",
          "data-col=\"4\" data-codes=\"HCD6037E\">x<span"}},
        // Data from standard input as lines: numbered as the component numbers
        // them, blank lines not counted.
        {ConvertData("-", {"--lines"}),
         ToSjis(Record(1) + "\r\n\r\n" + Record(2) + "\n" + Record(3, false) + "\r\n"),
         {"<th>file</th><td>standard input</td>", "id=\"r3\"", ">records 1–2: no errors<",
          "convert-data: 1 error, no documents"}},
    };
    for (const Case& c : cases) {
        const std::string report = dir_.Path("report.html");
        std::vector<std::string> args = c.args;
        // Every argument list above ends with the CSV path or "-", and the report options go in
        // before it.
        args.insert(args.end() - 1, {"--lang", "en", "--report", report});
        const ToolOutput r = ToolProcess::Run(args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        const std::string page = ReadFileBytes(report);
        for (const std::string& part : c.shown)
            EXPECT_THAT(page, HasSubstr(part)) << ::testing::PrintToString(c.args);
    }
}

// A file of the largest record count with three errors: the page grows with
// the errors, not with the records.
TEST_F(ReportTest, ALargeFileWithFewErrorsGivesASmallPage) {
    std::string text;
    for (int i = 1; i <= 10000; ++i)
        text += Record(i, i != 120 && i != 4001 && i != 9999) + "\r\n";
    // The names are missing in records 120, 4001 and 9999. Each clean run therefore ends one
    // before such a record and starts again one after it, which leaves record 10000 alone in the
    // last run.
    const std::string page = ReportOf(Check(Write("large.csv", ToSjis(text))), 1);
    // The commas alone make the input larger than 2 MB (223 in each of 10000 records). A page that
    // listed the clean records in any form would go far beyond 16 KiB.
    EXPECT_LT(page.size(), 16u * 1024u);
    for (const char* part : {">records 1–119: no errors<", ">records 121–4000: no errors<",
                             ">records 4002–9998: no errors<", ">record 10000: no errors<",
                             "<th>records</th><td>10000</td>"})
        EXPECT_THAT(page, HasSubstr(part));
}

TEST_F(ReportTest, AReportThatCannotBeWrittenStopsTheToolBeforeTheRun) {
    // The output folder is valid and the CSV has no errors, so the report path, in a folder "no"
    // that does not exist, is the only reason left for the run to fail.
    const std::string out = Folder("out");
    const ToolOutput r =
        ToolProcess::Run({"convert", "--kind", "005", "--form-version", "1.0", "--definitions",
                          kDefs, "--software", "soft", "--output", out, "--report",
                          (dir_.path() / "no" / "r.html").string(), Write("clean.csv", Csv(2))});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(Lines(r.err), ElementsAre(HasSubstr("no/r.html を書き出せません")));
    // An empty folder shows that the report path was tried before the conversion, not after it,
    // when the documents would already have been there.
    EXPECT_TRUE(fs::is_empty(out));  // nothing was converted

    // A written report leaves nothing else behind.
    const std::string clean = Write("clean2.csv", Csv(2));
    EXPECT_THAT(ReportOf(Check(clean), 0), HasSubstr("<td class=\"ok\">check: no errors"));
    // Lists the whole folder by name, so a temporary file left beside the finished report would
    // show up as a fifth entry. The folder out and clean.csv come from the first half of the test.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names,
                ::testing::UnorderedElementsAre("out", "clean.csv", "clean2.csv", "report.html"));
}

// The page as a browser shows it: the marked cells are in the rendered
// document, the page's own script runs (its filter bar shows and a filter
// given in the address hides the other records), markup from the data stays
// text, and the page renders to an image.
TEST_F(ReportTest, ChromiumShowsTheMarkedCells) {
    const std::optional<std::string> browser = HeadlessChromium::Find();
    // The browser is optional on a test machine. The notice goes to standard error besides the
    // skip itself, so the gap stands out in the output, and GTEST_SKIP leaves the test at this
    // point.
    if (!browser) {
        std::fprintf(stderr,
                     "\n*** SKIPPED: chromium is not installed, so the HTML report was NOT tested "
                     "in a browser. scripts/install-deps installs it. ***\n\n");
        GTEST_SKIP() << "chromium is not installed";
    }
    const std::string defs = Definitions();
    // The returned page is not needed, as the browser opens the file itself. The call still checks
    // the exit code of 1.
    ReportOf({"check", "--kind", "005", "--form-version", "1.0", "--definitions", defs,
              Write("grid.csv", GridCsv())},
             1);
    // The temporary path is absolute and starts with a slash, which completes the three slashes of
    // a file URL without a host.
    const std::string url = "file://" + dir_.Path("report.html");

    // Each browser run gets a profile folder of its own, so nothing stored by one run can
    // influence the next. The dump is the document after its script has run, not the text of the
    // file.
    const ToolOutput dom =
        HeadlessChromium::Run(*browser, dir_.path() / "profile1", {"--dump-dom"}, url);
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    EXPECT_EQ(Count(dom.out, "<td class=\"err\""), 2u) << dom.out;
    EXPECT_THAT(dom.out, HasSubstr("data-codes=\"HCD6034E\"><span class=\"empty\">(empty)</span>"
                                   "<span class=\"msg\"><code>HCD6034E</code> 必須項目が空です。"));
    EXPECT_THAT(dom.out,
                HasSubstr("data-codes=\"HCD6036E\">&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_EQ(Count(dom.out, "<script"), 1u);
    EXPECT_THAT(dom.out, HasSubstr("<div id=\"filter\" data-shown="));  // shown by the script
    EXPECT_THAT(dom.out, HasSubstr("<tr class=\"rec\" id=\"r2\">"));

    // Record 2 has only HCD6034E and record 31 only HCD6036E. Filtering by the second code hides
    // r2, leaves r31 without the hidden attribute and brings the counter to 1.
    const ToolOutput filtered = HeadlessChromium::Run(*browser, dir_.path() / "profile2",
                                                      {"--dump-dom"}, url + "#code=HCD6036E");
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_THAT(filtered.out, HasSubstr("<tr class=\"rec\" id=\"r2\" hidden=\"\">"));
    EXPECT_THAT(filtered.out, HasSubstr("<tr class=\"rec\" id=\"r31\">"));
    EXPECT_THAT(filtered.out, HasSubstr("<span id=\"f-count\">1 records shown</span>"));

    // A malformed value in the address is ignored; the rest still filters.
    const ToolOutput malformed = HeadlessChromium::Run(
        *browser, dir_.path() / "profile4", {"--dump-dom"}, url + "#code=HCD6036E&column=%zz");
    // "%zz" is not a valid percent escape, and decoding it in a script throws. The code filter has
    // to work all the same, so the expected result equals that of the run before.
    ASSERT_EQ(malformed.exitCode, 0) << malformed.err;
    EXPECT_THAT(malformed.out, HasSubstr("<tr class=\"rec\" id=\"r2\" hidden=\"\">"));
    EXPECT_THAT(malformed.out, HasSubstr("<span id=\"f-count\">1 records shown</span>"));

    const std::string png = dir_.Path("report.png");
    const ToolOutput shot = HeadlessChromium::Run(
        *browser, dir_.path() / "profile3", {"--window-size=1280,900", "--screenshot=" + png}, url);
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    const std::string image = ReadFileBytes(png);
    // The first four bytes of the PNG signature show that a picture was written. The size below is
    // a rough lower bound, not an exact expectation.
    EXPECT_EQ(image.substr(0, 4), "\x89PNG");
    EXPECT_GT(image.size(), 10000u);
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// A file of blank lines holds no records: check and convert say so alike,
// and neither leaves it at an unexpected error.
TEST(ToolNoRecordsTest, AFileOfBlankLinesIsSaidToHoldNoRecords) {
    TempDir dir;
    // The last line holds two blanks, so lines of white space count as blank too. None of the
    // three may be taken for a record with too few cells.
    const std::string csv = dir.Write("blank.csv", "\r\n\r\n  \r\n").string();
    const std::string out = (dir.path() / "out").string();
    // The folder has to exist, since a conversion into a missing one is refused for that reason
    // before the records matter.
    fs::create_directory(out);
    const std::vector<std::string> run = {"--kind", "005",           "--form-version",
                                          "1.0",    "--definitions", kDefs};
    struct Case {
        std::vector<std::string> args;
        const char* summary;
    };
    const std::vector<Case> cases = {
        {{"check"}, "check: レコードなし\n"},
        {{"convert", "--software", "s"}, "convert: レコードなし、文書なし\n"},
        {{"convert", "--software", "s", "--output", out}, "convert: レコードなし、文書なし\n"},
        {{"convert-data", "--software", "s"}, "convert-data: レコードなし、文書なし\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), run.begin(), run.end());
        args.push_back(csv);
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_THAT(r.err, HasSubstr("tovrel: ファイルにレコードがありません（空の行か、値が 1 "
                                     "つだけの行しかありません）。\n"));
        // The hint has to come before the summary, as the summary must close standard error.
        EXPECT_THAT(r.err, EndsWith(c.summary));
        EXPECT_THAT(r.err, Not(HasSubstr("受け付けられなかった")));
        // An error the component gives for it carries the same words.
        for (const std::string& line : Lines(r.out))
            EXPECT_THAT(line, HasSubstr("ヒント: ファイルにレコードがありません"));
        // Runs the same case a second time with --json, put before the CSV path, and checks that
        // the object gives a count of 0 rather than leaving the key out.
        args.insert(args.end() - 1, "--json");
        const nlohmann::json j = nlohmann::json::parse(ToolProcess::Run(args).out);
        EXPECT_EQ(j.at("records"), 0);
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// Every value the tool quotes on a line for the terminal comes from the
// file or the command line: its control characters show as U+XXXX and
// never reach the terminal (a title set, the screen cleared, red text).
TEST(ToolTerminalTest, QuotedValuesShowTheirControlCharacters) {
    TempDir dir;
    // Three escape characters and one bell, with ordinary characters between them. In the string
    // below only these four are replaced, each by U+ and four hex digits; the rest stays as it is.
    const std::string escapes = "\x1b]0;PWNED\x07\x1b[2J\x1b[31m";
    const std::string shown = "U+001B]0;PWNEDU+0007U+001B[2JU+001B[31m";
    // Here the text is the first cell of the first line in front of a valid record, so it reaches
    // the terminal from the contents of the file and not from the command line.
    const std::string header =
        dir.Write("header.csv", escapes + ",x\r\n" + ToSjis(ToolRecord(1)) + "\r\n").string();
    const std::string clean = dir.Write("clean.csv", ToolCsv(1)).string();
    const std::vector<std::vector<std::string>> cases = {
        {"explain", escapes},
        {"explain", "00001-001-" + escapes, "--kind", "005"},
        {"check", "--lang", escapes, clean},
        {escapes, clean},
        {"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, header},
    };
    // Arguments the component refuses are named, not quoted.
    const std::vector<std::vector<std::string>> unquoted = {
        {"check", "--kind", "005", "--form-version", escapes, "--definitions", kDefs, clean},
        {"check", "--kind", "005", "--form-version", "1.0", "--definitions",
         (dir.path() / escapes).string(), clean},
    };
    for (const std::vector<std::string>& args : unquoted) {
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_EQ(r.exitCode, 3);
        // Looks for a raw escape or bell anywhere in either stream, so it does not matter where
        // the tool puts the message.
        EXPECT_EQ((r.out + r.err).find_first_of("\x1b\x07"), std::string::npos) << r.out << r.err;
    }
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolOutput r = ToolProcess::Run(args);
        // The cases fail for different reasons, usage errors among them, so only success is ruled
        // out.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ((r.out + r.err).find_first_of("\x1b\x07"), std::string::npos) << r.out << r.err;
        EXPECT_THAT(r.out + r.err, HasSubstr(shown)) << r.out << r.err;
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// explain takes an entry as the detail error text writes it (five digits,
// three digits and a code) or a code; each entry of a list; it says when a
// column is beyond the form, and refuses an unknown kind as a run does.
TEST(ToolExplainTest, EntriesAreReadAsTheDetailErrorTextWritesThem) {
    const std::vector<std::string> kind = {"--kind", "005", "--definitions", kDefs};
    struct Case {
        std::string entry;
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> out;  // the lines on standard output
        std::string err;               // a part of standard error
    };
    // An entry in the wrong form gives status 2 and nothing on standard output, even when a valid
    // entry stands before it in the list. The first one has a record number of twenty nines, more
    // than 64 bits can hold. The list that is accepted has a blank after the comma and a code in
    // lower case, and column 000 stands for the whole record. Column 300 lies beyond the form's
    // 224 but is explained with status 0.
    const std::vector<Case> cases = {
        {"99999999999999999999-006-HCD6034E",
         kind,
         2,
         {},
         "エラーコードでも、詳細エラーのエントリ"},
        {"-1--1-HCD6034E", kind, 2, {}, "「-1--1-HCD6034E」はエラーコードでも"},
        {"2-6-HCD6034E", kind, 2, {}, "（5 桁-3 桁-コード、例 00002-006-HCD6034E）"},
        {"00002-006-HCD6034E,x", kind, 2, {}, "「x」はエラー表のコードではありません"},
        {"00002-006-HCD6034E,-", kind, 2, {}, "「-」はエラーコードでも"},
        {"00002-006-HCD6034E, 00003-000-hcd6029e",
         kind,
         0,
         {"HCD6034E 必須項目が空です。値を設定してください。",
          "レコード 2、列 6（name）: CSV ファイルのレコード 2 の列 6（name）を直してください。",
          "HCD6029E "
          "読み込んだCSVファイルの項目数が正しくありません。CSVファイルの項目数を確認してください"
          "。",
          "レコード 3 の全体: このレコードを直してください。"},
         ""},
        {"00002-300-HCD6034E",
         kind,
         0,
         {"HCD6034E 必須項目が空です。値を設定してください。",
          "列 300 は様式 TEG840 にありません（様式は 224 列）。エントリを確かめてください。"},
         ""},
        {"00002-006-HCD6034E",
         {"--kind", "999", "--definitions", kDefs},
         3,
         {},
         "99999 2 HCD6026E "
         "指定された電子的控除証明書等種類が正しくありません。正しい電子的控除証明書等種類を指定"
         "してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<std::string> args = {"explain", c.entry};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Compares all lines in order, so an empty list demands an empty standard output. An empty
        // err, in contrast, matches whatever stands on standard error.
        EXPECT_EQ(Lines(r.out), c.out);
        EXPECT_THAT(r.err, HasSubstr(c.err));
    }
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

// The part of a text from the start marker to the next of the end marker.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
    // The result includes the start marker and stops before the end marker, which is searched for
    // only after the start. Without a start marker the result is empty, so a check on its words
    // fails; without an end marker it runs to the end of the text.
    const size_t from = text.find(start);
    if (from == std::string::npos)
        return "";
    return text.substr(from, text.find(end, from + start.size()) - from);
}

// The exit status of each set-up problem is the one the reference, the
// man page and --help give it.
TEST(ToolExitStatusTest, TheDocsAndTheHelpGiveEachProblemTheToolsStatus) {
    TempDir dir;
    const std::string csv = dir.Write("clean.csv", ToolCsv(1)).string();
    const std::string tool = ReadFileBytes(TOVREL_SOURCE_DIR "/docs/TOOL.md");
    const std::string man = ReadFileBytes(TOVREL_SOURCE_DIR "/docs/man/tovrel.1");
    const std::string help = ToolProcess::Run({"--help"}).out;
    const std::vector<std::string> run = {"check", "--kind",        "005", "--form-version",
                                          "1.0",   "--definitions", kDefs};
    struct Case {
        std::vector<std::string> extra;
        std::string csv;
        int exitCode;
        std::string docs;  // the words the three texts use for it
        std::string man;
    };
    // The byte 0xff never occurs in UTF-8, so the first path is refused for its name alone. The
    // second case names the CSV itself as the report. The man page has words of its own because
    // its source writes the hyphen as "\-" and its lines break elsewhere.
    const std::vector<Case> cases = {
        {{},
         dir.path().string() + "/\xff.csv",
         3,
         "a file name that is not UTF-8",
         "a file name that is not UTF\\-8"},
        {{"--report", csv}, csv, 3, "a report refused or not written", "a report refused or not"},
        {{"--lang", "fr"}, csv, 2, "usage error", "Usage error"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = run;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(c.csv);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(ToolProcess::Run(args).exitCode, c.exitCode);
        const std::string status = std::to_string(c.exitCode);
        EXPECT_THAT(Between(tool, "| " + status + " |", "\n"), HasSubstr(c.docs));
        EXPECT_THAT(Between(man, ".B " + status + "\n", ".TP"), HasSubstr(c.man));
        // In the help, a status's words run up to the next status.
        const std::string next = c.exitCode == 3 ? "128" : std::to_string(c.exitCode + 1);
        EXPECT_THAT(Between(help, "; " + status + " ", "; " + next + " "), HasSubstr(c.docs));
    }
    // A signal after the last record no longer cancels: all three say so.
    EXPECT_THAT(tool, HasSubstr("after the last\nrecord was checked"));
    EXPECT_THAT(man, HasSubstr("after the last record was checked no longer cancels"));
    EXPECT_THAT(help, HasSubstr("after the last record was checked no longer cancels"));
}

}  // namespace
}  // namespace tovrel::test

namespace tovrel::test {
namespace {

class ToolSeveralFilesTest : public ::testing::Test {
protected:
    // Leaves out --kind on purpose: the tool then takes the kind of each file from its first
    // record. Files go into extra after any options, so they end up last in the list.
    std::vector<std::string> Args(const std::string& command, std::vector<std::string> extra) {
        std::vector<std::string> args = {command, "--form-version", "1.0", "--definitions", kDefs};
        if (command == "convert")
            args.insert(args.end(), {"--software", "soft"});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        return dir_.Write(name, bytes).string();
    }
    TempDir dir_;
};

// Each file is a run of its own, with its own kind and summary; the exit
// status is the worst of theirs.
TEST_F(ToolSeveralFilesTest, EachFileIsARunOfItsOwnAndTheWorstStatusCounts) {
    const std::string clean = Write("april.csv", ToolCsv(2));
    const std::string errors = Write("may.csv", ToolCsv(3, 2));
    // Drops the zeros of "005", so the record starts with "5". The tool still finds kind 005 for
    // the run, but the cell itself is an error in record 1, column 1.
    const std::string zeros = Write("june.csv", ToSjis("5" + ToolRecord(1).substr(3) + "\r\n"));
    const std::string missing = (dir_.path() / "july.csv").string();
    struct Case {
        std::vector<std::string> files;
        int exitCode;
        std::string last;  // the last line of standard error
    };
    // The highest status decides, whatever the order: a missing file gives 3 and stands before one
    // with record errors, which gives 1, and the batch ends with 3.
    const std::vector<Case> cases = {
        {{clean, clean}, 0, "check: 2 ファイル（エラーなし 2）"},
        {{clean, errors, zeros}, 1, "check: 3 ファイル（エラーなし 1、エラーあり 2）"},
        {{missing, errors}, 3, "check: 2 ファイル（エラーあり 1、実行できず 1）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        const ToolOutput r = ToolProcess::Run(Args("check", c.files));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(Lines(r.err).back(), c.last);
        const ToolOutput json = ToolProcess::Run(Args("check", {"--json", "--quiet"}));
        std::vector<std::string> args = Args("check", {"--json"});
        args.insert(args.end(), c.files.begin(), c.files.end());
        // Several files give one array with an object for each file, in the order of the command
        // line, so entry i can be compared with file i.
        const nlohmann::json j = nlohmann::json::parse(ToolProcess::Run(args).out);
        ASSERT_TRUE(j.is_array());
        ASSERT_EQ(j.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(j[i].at("file"), c.files[i]);
    }
    // Every line for people names its file; the kind is each file's own.
    const ToolOutput r = ToolProcess::Run(Args("check", {errors, zeros}));
    EXPECT_THAT(Lines(r.out), ElementsAre(StartsWith(errors + ": 2 6 HCD6034E "),
                                          StartsWith(zeros + ": 1 1 HCD6025E ")));
    EXPECT_THAT(r.err, HasSubstr("check " + errors + ": エラー 1 件\n"));
    EXPECT_THAT(r.err, HasSubstr("tovrel: " + zeros + ": --kind 005（最初のレコードの列 1「5」"));
    // One report cannot hold several files.
    EXPECT_EQ(
        ToolProcess::Run(Args("check", {"--report", dir_.Path("r.html"), clean, errors})).exitCode,
        2);
}

// With --output each file has a folder of its own, and a failed one
// leaves none behind; with --output-shared they share it, and a document
// that replaces one an earlier file wrote is reported.
TEST_F(ToolSeveralFilesTest, ConversionsHaveAFolderEachOrShareOne) {
    const std::string april = Write("april.csv", ToolCsv(2));
    const std::string may = Write("may.csv", ToolCsv(1));
    const std::string june = Write("june.csv", ToolCsv(3, 2));
    const auto xmlFiles = [](const std::string& folder) {
        size_t xml = 0;
        // Counts only .xml files, because a conversion also writes its result list into the same
        // folder.
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            xml += e.path().extension() == ".xml" ? 1 : 0;
        return xml;
    };
    const std::string each = (dir_.path() / "each").string();
    fs::create_directory(each);
    const ToolOutput r = ToolProcess::Run(Args("convert", {"--output", each, april, may, june}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(xmlFiles(each + "/april"), 2u);
    EXPECT_EQ(xmlFiles(each + "/may"), 1u);
    // june.csv has an error in record 2 and gives no documents, so its folder must not be there,
    // not even empty. The other two conversions keep theirs although the batch as a whole ends
    // with 1.
    EXPECT_FALSE(fs::exists(fs::path(each) / "june"));
    EXPECT_THAT(r.err,
                HasSubstr("convert " + april + ": 文書 2 件、書き出し先 " + each + "/april"));
    // Two files of one name would share a folder.
    EXPECT_EQ(ToolProcess::Run(Args("convert", {"--output", each, april, april})).exitCode, 2);

    const std::string shared = (dir_.path() / "shared").string();
    fs::create_directory(shared);
    const ToolOutput s =
        ToolProcess::Run(Args("convert", {"--output", shared, "--output-shared", april, may}));
    EXPECT_EQ(s.exitCode, 3);  // may's first document has april's first's name
    // april writes documents 1 and 2 and may writes one that is also number 1 with the same name.
    // Three documents therefore end up as two files.
    EXPECT_EQ(xmlFiles(shared), 2u);
    EXPECT_THAT(s.err, HasSubstr(may + ": 同じ名前の文書を前のファイルの文書の上に書きました: "));
    EXPECT_THAT(s.err, HasSubstr("(" + april + ")"));
}

// A cancel ends the batch: the files after it are not run.
TEST_F(ToolSeveralFilesTest, ACancelEndsEveryFile) {
    const std::string out = (dir_.path() / "out").string();
    fs::create_directory(out);
    // big.csv comes first and is large enough to be still running when the signal arrives, so
    // next.csv is certain to be waiting behind it.
    ToolProcess tool(Args("convert", {"--json", "--output", out, Write("big.csv", ToolCsv(5000)),
                                      Write("next.csv", ToolCsv(1))}));
    ASSERT_TRUE(WaitForEntry(out, 60000));
    tool.Signal(SIGTERM);
    const ToolOutput r = tool.Wait();
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // Only the file that was started has an object. next.csv is missing from the array and appears
    // just in the count of files not run at the end of standard error.
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].at("status"), "cancelled");
    EXPECT_THAT(Lines(r.err).back(), HasSubstr("取り消しのため未実行 1"));
}

}  // namespace
}  // namespace tovrel::test
