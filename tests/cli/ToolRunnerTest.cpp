// The tool `tovrel`, run as a process on fixture files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kDefs = TOVREL_TEST_DATA "/defs";

// A valid kind 005 record (224 columns) of the fixture definitions.
std::string Record(int n, bool withName = true) {
    std::vector<std::string> cells(224);
    cells[0] = "005";
    cells[2] = "5";
    cells[3] = "6";
    cells[4] = "1234567890";
    if (withName)
        cells[5] = "山田　太郎" + std::to_string(n);
    cells[6] = "東京都千代田区";
    cells[7] = "16980";
    cells[223] = "作成担当";
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + cells[i];
    return line;
}

std::string Csv(int count, int withoutName = 0) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += Record(i, i != withoutName) + "\r\n";
    return ToSjis(text);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

class ToolRunnerTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) const {
        return dir_.Write(name, bytes).string();
    }
    std::string Folder(const std::string& name) const {
        fs::create_directory(dir_.path() / name);
        return (dir_.path() / name).string();
    }
    static std::vector<std::string> Check(const std::string& csv,
                                          std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"check", "--kind",        "005", "--form-version",
                                         "1.0",   "--definitions", kDefs};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(csv);
        return args;
    }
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

TEST_F(ToolRunnerTest, CleanFilePrintsOnlyTheSummary) {
    const ToolOutput r = ToolProcess::Run(Check(Write("clean.csv", Csv(3))));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "check: no errors in 3 records\n");
    EXPECT_EQ(r.err, "");  // no progress bar: standard error is no terminal
}

TEST_F(ToolRunnerTest, RecordErrorsArePrintedOnePerLineWithTheirMessages) {
    const ToolOutput r = ToolProcess::Run(Check(Write("errors.csv", Csv(3, 2))));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(Lines(r.out), ElementsAre("00002-006-HCD6034E record 2, column 6: HCD6034E "
                                          "必須項目が空です。値を設定してください。",
                                          "check: 1 error"));
}

TEST_F(ToolRunnerTest, OptionValuesReachTheComponentAsGiven) {
    const std::string csv = Write("clean.csv", Csv(1));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* firstLine;
    };
    const std::vector<Case> cases = {
        {{"check", "--kind", "", "--form-version", "1.0", "--definitions", kDefs, csv},
         1,
         "99999-002-HCD6026E argument 2 (--kind): HCD6026E"},
        {{"check", "--kind=", "--form-version", "1.0", "--definitions", kDefs, csv},
         1,
         "99999-002-HCD6026E"},
        {{"check", "--kind", " 005 ", "--form-version", "\t1.0", "--definitions", kDefs, csv},
         0,
         "check: no errors in 1 record"},
        {{"check", "--kind", "005", "--form-version", "", "--definitions", kDefs, csv},
         1,
         "99999-003-HCD6022E"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", "", csv},
         1,
         "99999-004-HCD6011E"},
        {{"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, ""},
         1,
         "99999-001-HCD6010E argument 1 (CSVFILE)"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
          "", csv},
         1,
         "99999-005-HCD6031E argument 5 (--software)"},
        {{"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--software",
          "s", "--output", (dir_.path() / "nowhere").string(), csv},
         1,
         "99999-007-HCD6016E argument 7 (--output)"},
    };
    for (const Case& c : cases) {
        const ToolOutput r = ToolProcess::Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.firstLine << r.err;
        EXPECT_THAT(r.out, StartsWith(c.firstLine));
    }
}

TEST_F(ToolRunnerTest, UsageErrorsExitWithTwoAndPrintNothingOnStandardOutput) {
    const std::string csv = Write("clean.csv", Csv(1));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"verify", csv},
        {"check", "--form-version", "1.0", "--definitions", kDefs, csv},
        {"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs},
        {"check", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, "--lines", csv},
        {"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs, csv},
        {"convert-data", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs,
         "--software", "s", "--output", "x", csv},
    };
    for (const auto& args : cases) {
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
        EXPECT_NE(r.err, "") << ::testing::PrintToString(args);
    }
    EXPECT_EQ(ToolProcess::Run({"--help"}).exitCode, 0);
}

TEST_F(ToolRunnerTest, JsonIsExactlyOneObjectOfTheFixedShape) {
    const ToolOutput r = ToolProcess::Run(Check(Write("errors.csv", Csv(3, 2)), {"--json"}));
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_THAT(Lines(r.out), ::testing::SizeIs(1));
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 4u);
    EXPECT_EQ(j.at("hresult"), "E_FAIL");
    EXPECT_EQ(j.at("error"), "00002-006-HCD6034E");
    ASSERT_EQ(j.at("errors").size(), 1u);
    const nlohmann::json& e = j.at("errors")[0];
    EXPECT_EQ(e.at("row"), 2);
    EXPECT_EQ(e.at("column"), 6);
    EXPECT_EQ(e.at("code"), "HCD6034E");
    EXPECT_EQ(e.at("message"), "必須項目が空です。値を設定してください。");
    EXPECT_EQ(j.at("documents"), nlohmann::json::array());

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
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)], out + "/国民年金保険料等控除証明書_0000" +
                                                     std::to_string(i + 1) + "_山田　太郎" +
                                                     std::to_string(i + 1) + ".xml");
        EXPECT_TRUE(fs::exists(lines[static_cast<size_t>(i)]));
    }
    EXPECT_THAT(lines[3], StartsWith(out + "/保存結果_"));
    EXPECT_TRUE(fs::exists(lines[3]));
    EXPECT_EQ(lines[4], "convert: 3 documents written to " + out);
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
}

TEST_F(ToolRunnerTest, ConvertWithoutOutputKeepsTheDocumentsInMemory) {
    const ToolOutput r =
        ToolProcess::Run({"convert", "--kind", "005", "--form-version", "1.0", "--definitions",
                          kDefs, "--software", "soft", Write("two.csv", Csv(2))});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], StartsWith("\"00001\",\"山田　太郎1\""));
    EXPECT_EQ(lines[2], "convert: 2 documents in memory");
}

TEST_F(ToolRunnerTest, ConvertDataGivesTheSameDocumentsAsTextAsLinesAndFromStandardInput) {
    const std::string csv = Write("three.csv", Csv(3));
    const ToolOutput text = ToolProcess::Run(ConvertData(csv, {"--json"}));
    const ToolOutput lines = ToolProcess::Run(ConvertData(csv, {"--json", "--lines"}));
    const ToolOutput input = ToolProcess::Run(ConvertData("-", {"--json"}), Csv(3));
    for (const ToolOutput* r : {&text, &lines, &input}) {
        EXPECT_EQ(r->exitCode, 0) << r->err;
        const nlohmann::json j = nlohmann::json::parse(r->out);
        EXPECT_EQ(j.at("hresult"), "S_OK");
        ASSERT_EQ(j.at("documents").size(), 3u);
        const nlohmann::json reference = nlohmann::json::parse(text.out);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(j["documents"][i]["csv"], reference["documents"][i]["csv"]);
            EXPECT_THAT(j["documents"][i]["xml"].get<std::string>(),
                        StartsWith("<?xml-stylesheet"));
        }
    }
    const ToolOutput plain = ToolProcess::Run(ConvertData(csv));
    EXPECT_EQ(Lines(plain.out).back(), "convert-data: 3 documents in memory");
}

TEST_F(ToolRunnerTest, ConvertDataReportsRecordErrorsAndUnreadableInput) {
    const ToolOutput errors = ToolProcess::Run(ConvertData("-", {"--lines"}), Csv(3, 3));
    EXPECT_EQ(errors.exitCode, 1);
    EXPECT_THAT(Lines(errors.out), ElementsAre(StartsWith("00003-006-HCD6034E"),
                                               "convert-data: 1 error, no documents"));
    const ToolOutput missing =
        ToolProcess::Run(ConvertData((dir_.path() / "missing.csv").string()));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.err, HasSubstr("missing.csv"));
}

// Cancelled once the first file is there: the tool waits for the end of the
// run and leaves no file of its own behind.
TEST_F(ToolRunnerTest, InterruptCancelsTheConversionAndRemovesItsFiles) {
    const std::string out = Folder("out");
    ToolProcess tool({"convert", "--kind", "005", "--form-version", "1.0", "--definitions", kDefs,
                      "--software", "soft", "--output", out, Write("many.csv", Csv(5000))});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::is_empty(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tool.Signal(SIGINT);
    const ToolOutput r = tool.Wait();
    EXPECT_EQ(r.exitCode, 128 + SIGINT);
    EXPECT_EQ(r.out, "convert: cancelled\n");
    EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
}  // namespace tovrel::test
