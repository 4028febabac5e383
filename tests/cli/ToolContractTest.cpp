// What batch jobs rely on: the exit status, the keys of the JSON object and
// the note of how far checking got, for runs that succeed, find errors,
// are refused at set-up, stop early or are cancelled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

const std::string kDefs = TOVREL_TEST_DATA "/defs";
const std::string kExamples = TOVREL_SOURCE_DIR "/examples/definitions";

std::vector<std::string> Args(const std::string& command, const std::string& csv,
                              std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {command, "--kind",        "005", "--form-version",
                                     "1.0",   "--definitions", kDefs, "--json"};
    if (command != "check")
        args.insert(args.end(), {"--software", "soft"});
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(csv);
    return args;
}

class ToolContractTest : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(ToolContractTest, JsonNamesTheRunItsRecordsAndEachError) {
    const std::string shortRecord = ToSjis(
        ToolRecord(1) + "\r\n\r\n" + ToolRecord(2).substr(0, 40) + "\r\n" + ToolRecord(3) + "\r\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        Json expected;  // keys of the object and their values
        Json firstError;
    };
    const std::string clean = dir_.Write("clean.csv", ToolCsv(3)).string();
    const std::vector<Case> cases = {
        {Args("check", clean),
         0,
         {{"schema", 1},
          {"tool", "tovrel"},
          {"version", TOVREL_VERSION},
          {"status", "ok"},
          {"file", clean},
          {"kind", "005"},
          {"formVersion", "1.0"},
          {"records", 3},
          {"checked", 3},
          {"errorCount", 0},
          {"truncated", false},
          {"stop", nullptr}},
         nullptr},
        {Args("check", dir_.Write("errors.csv", ToolCsv(3, 2)).string()),
         1,
         {{"status", "errors"}, {"records", 3}, {"checked", 3}, {"errorCount", 1}},
         {{"row", 2},
          {"column", 6},
          {"code", "HCD6034E"},
          {"scope", "cell"},
          {"line", 2},
          {"columnName", "name"},
          {"value", ""},
          {"option", nullptr}}},
        {{"check", "--kind", "009", "--form-version", "1.0", "--definitions", kDefs, "--json",
          clean},
         3,
         {{"status", "setup-error"}, {"records", 0}, {"checked", 0}},
         {{"row", 99999},
          {"column", 2},
          {"scope", "argument"},
          {"option", "--kind"},
          {"line", nullptr},
          {"value", nullptr}}},
        // Refused at record 2 (line 3): no record's values were checked.
        {Args("check", dir_.Write("short.csv", shortRecord).string()),
         1,
         {{"status", "errors"},
          {"records", 3},
          {"checked", 0},
          {"stop",
           {{"reason", "file"},
            {"code", "HCD6029E"},
            {"record", 2},
            {"option", nullptr},
            {"firstUnchecked", 1},
            {"lastUnchecked", 3},
            {"lastListed", nullptr},
            {"message",
             "レコード 2 でチェックを中止しました（HCD6029E）。ファイル全体が受け付け"
             "られなかったため、レコード 1–3 はチェックしていません。"}}}},
         {{"row", 2}, {"column", 0}, {"scope", "record"}, {"line", 3}, {"columnName", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolOutput r = ToolProcess::Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const Json j = Json::parse(r.out);
        for (const auto& [key, value] : c.expected.items())
            EXPECT_EQ(j.at(key), value) << key;
        // Today's keys stay, with their meaning.
        for (const char* key : {"hresult", "error", "errors", "documents"})
            EXPECT_TRUE(j.contains(key)) << key;
        if (c.firstError.is_null())
            continue;
        ASSERT_FALSE(j.at("errors").empty());
        for (const auto& [key, value] : c.firstError.items())
            EXPECT_EQ(j["errors"][0].at(key), value) << key;
        for (const char* key : {"message", "hint"})
            EXPECT_TRUE(j["errors"][0].contains(key)) << key;
    }
}

// A problem the tool finds before any run still gives the object a batch
// job reads, and the exit status of a set-up error.
TEST_F(ToolContractTest, ASetUpProblemBeforeTheRunIsAnObjectToo) {
    const ToolOutput r = ToolProcess::Run(Args("convert-data", dir_.Path("missing.csv")));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "tovrel: " + dir_.Path("missing.csv") + " を読み込めません\n");
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j.at("status"), "setup-error");
    EXPECT_EQ(j.at("errors"), Json::array());
    EXPECT_EQ(j.at("documents"), Json::array());
    EXPECT_EQ(j["stop"].at("reason"), "setup");
    EXPECT_THAT(j["stop"].at("message").get<std::string>(), HasSubstr("missing.csv"));
}

TEST_F(ToolContractTest, DocumentsNameTheirKeyAndTheFileWritten) {
    const std::string csv = dir_.Write("two.csv", ToolCsv(2)).string();
    const std::string out = (dir_.path() / "out").string();
    fs::create_directory(out);
    const ToolOutput files = ToolProcess::Run(Args("convert", csv, {"--output", out}));
    EXPECT_EQ(files.exitCode, 0) << files.err;
    const Json j = Json::parse(files.out);
    ASSERT_EQ(j.at("documents").size(), 2u);
    EXPECT_EQ(j["documents"][1].at("key"), "00002");
    const std::string written = j["documents"][1].at("file");
    EXPECT_EQ(written, out + "/国民年金保険料等控除証明書_00002_山田　太郎2.xml");
    EXPECT_TRUE(fs::exists(written));

    const ToolOutput memory = ToolProcess::Run(Args("convert-data", csv));
    const Json m = Json::parse(memory.out);
    EXPECT_EQ(m["documents"][0].at("key"), "00001");
    EXPECT_EQ(m["documents"][0].at("file"), nullptr);
}

// Every record is checked; the component lists 99 999 entries and then
// HCD6021E. The note names the last record listed and those not listed.
TEST_F(ToolContractTest, ACutListSaysWhichRecordsItDoesNotCover) {
    const std::string csv = dir_.Write("many.csv", ManyErrorsCsv(10000, 11)).string();
    const ToolOutput r = ToolProcess::Run({"check", "--kind", "005", "--form-version", "1.0",
                                           "--definitions", kExamples, "--json", csv});
    EXPECT_EQ(r.exitCode, 1);
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j.at("truncated"), true);
    EXPECT_EQ(j.at("errorCount"), 100000);
    EXPECT_EQ(j.at("checked"), 10000);
    EXPECT_EQ(j["stop"].at("reason"), "truncated");
    // The last record listed is that of the last entry before HCD6021E.
    const int last = j["errors"][99998].at("row");
    EXPECT_EQ(j["errors"][99999].at("code"), "HCD6021E");
    EXPECT_EQ(j["stop"].at("lastListed"), last);
    EXPECT_LT(last, 10000);
    EXPECT_THAT(r.err, HasSubstr("レコード " + std::to_string(last + 1) +
                                 "–10000 の誤りは一覧にありません。"));
    // The count is never taken for the errors found: at least the listed
    // ones, or the component's count when it says it.
    const long found = j.at("errorsFound");
    EXPECT_GT(found, 99999);
    EXPECT_THAT(r.err, HasSubstr("check: エラー " + std::to_string(found) +
                                 " 件（一覧は 99999 件まで）\n"));
}

// A file of one record more than the limit: no range of records that
// ends at the limit, as if the file ended there.
TEST_F(ToolContractTest, AFileOverTheRecordLimitSaysNoRecordWasChecked) {
    const std::string csv = dir_.Write("over.csv", ToolCsv(10001)).string();
    const ToolOutput r = ToolProcess::Run(Args("check", csv));
    EXPECT_EQ(r.exitCode, 1);
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["errors"][0].at("code"), "HCD6019E");
    EXPECT_THAT(r.err, HasSubstr("チェックを中止しました。どのレコードもチェックしていません。"));
    EXPECT_THAT(r.err, Not(HasSubstr("1–10000")));
    EXPECT_EQ(j["stop"].at("firstUnchecked"), 1);
    EXPECT_EQ(j["stop"].at("lastUnchecked"), nullptr);
}

// Left out, the kind is column 1 of the first record and the version the
// one version of the form in the folder; both said on standard error.
TEST_F(ToolContractTest, AKindAndVersionLeftOutAreTakenFromTheFileAndTheFolder) {
    const std::string csv = dir_.Write("clean.csv", "\r\n" + ToolCsv(2)).string();
    const ToolOutput r = ToolProcess::Run({"check", "--definitions", kDefs, csv});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err,
              "tovrel: --kind 005（ファイルの最初のレコードの列 1 から）\n"
              "tovrel: --form-version 1.0（定義フォルダにあるこの様式の唯一のバージョン）\n"
              "check: エラーなし（2 レコード）\n");
    EXPECT_EQ(ToolProcess::Run({"check", "--definitions", kDefs, "--quiet", csv}).err, "");

    // A first record whose column 1 is no kind, and no mistake of saving
    // behind it: the component is asked without one. The cell is quoted
    // with its control characters shown, never sent to the terminal.
    const std::string odd =
        dir_.Write("odd.csv", "\x1b]0;PWNED\x07\x1b[2J\x1b[31m,a\r\n9,b\r\n").string();
    const ToolOutput none =
        ToolProcess::Run({"check", "--form-version", "1.0", "--definitions", kDefs, odd});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_THAT(none.err, HasSubstr("--kind をファイルから読み取れません（最初のレコードの列 1 が"
                                    "「U+001B]0;PWNEDU+0007U+001B[2JU+001B[31m」）"));
    EXPECT_EQ(none.err.find('\x1b'), std::string::npos);
    EXPECT_THAT(none.out, ::testing::StartsWith("99999 2 HCD6026E "));
}

// Cancelled once the first file is there: the object says so, lists no
// document, and the exit status is the signal's.
TEST_F(ToolContractTest, ACancelledRunNeverLooksLikeASuccess) {
    const std::string out = (dir_.path() / "out").string();
    fs::create_directory(out);
    ToolProcess tool(
        Args("convert", dir_.Write("many.csv", ToolCsv(5000)).string(), {"--output", out}));
    ASSERT_TRUE(WaitForEntry(out, 60000));
    tool.Signal(SIGTERM);
    const ToolOutput r = tool.Wait();
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j.at("status"), "cancelled");
    EXPECT_EQ(j.at("hresult"), "E_ABORT");  // never the success the component ends with
    EXPECT_EQ(j.at("documents"), Json::array());
    EXPECT_EQ(j["stop"].at("reason"), "cancelled");
    EXPECT_LE(j.at("checked").get<int>(), 5000);
    EXPECT_THAT(r.err, HasSubstr("チェックを取り消しました"));
}

}  // namespace
}  // namespace tovrel::test
