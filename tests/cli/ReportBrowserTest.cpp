// The error report as headless Chromium shows it: for every bundled
// mistakes sample the page lists every error and never says a record was
// not checked; for a file that stops early it says that checking stopped
// and never says "no errors"; 100 000 errors open within seconds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "HeadlessChromium.h"
#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kExamples = TOVREL_SOURCE_DIR "/examples";

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class ReportBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = HeadlessChromium::Find();
        if (!browser_)
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    // Checks the file with the bundled definitions, kind and version left
    // out unless args give them, and returns the JSON output; the page is
    // at report.html.
    nlohmann::json Check(const std::string& csv, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), {"check", "--json", "--quiet", "--report", Report()});
        args.push_back(csv);
        const ToolOutput r = ToolProcess::Run(args);
        EXPECT_NE(r.out, "") << r.err;
        return r.out.empty() ? nlohmann::json() : nlohmann::json::parse(r.out);
    }
    std::string Report() const { return dir_.Path("report.html"); }
    std::string Dom() {
        const ToolOutput dom =
            HeadlessChromium::Run(*browser_, dir_.path() / ("profile" + std::to_string(++runs_)),
                                  {"--dump-dom"}, "file://" + Report());
        EXPECT_EQ(dom.exitCode, 0) << dom.err;
        return dom.out;
    }
    std::optional<std::string> browser_;
    TempDir dir_;
    int runs_ = 0;
};

// One test per sample, so that the browser runs side by side.
class MistakesSampleTest : public ReportBrowserTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(MistakesSampleTest, ListsEachErrorAndClaimsNothingUnchecked) {
    const nlohmann::json run =
        Check(kExamples + "/csv/kind" + std::string(GetParam()) + "-mistakes.csv");
    ASSERT_EQ(run.at("status"), "errors");
    const std::string dom = Dom();
    EXPECT_EQ(Count(dom, "<tr data-codes="), run.at("errorCount").get<size_t>());
    for (const char* part : {"<h2>列とコード別のエラー</h2>", "<h2>エラーの一覧</h2>",
                             "<th>チェックしたレコード</th>"})
        EXPECT_THAT(dom, HasSubstr(part));
    EXPECT_THAT(dom, Not(HasSubstr("class=\"stop\"")));
    EXPECT_THAT(dom, Not(HasSubstr("チェックしていません")));
    EXPECT_EQ(Count(dom, "<td class=\"err\""), Count(dom, "<td class=\"err\" data-c="));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MistakesSampleTest,
                         ::testing::Values("001", "002", "003", "004", "005", "006"));

TEST_F(ReportBrowserTest, AFileThatStopsEarlySaysSoAndNeverNoErrors) {
    const std::string sample = ReadFileBytes(kExamples + "/csv/kind005.csv");
    const std::string firstRecord = sample.substr(0, sample.find("\r\n") + 2);
    struct Case {
        const char* what;
        std::string bytes;
        std::string stop;  // the page's note
    };
    const std::vector<Case> cases = {
        {"a header row", ToSjis("種類,名前\r\n") + sample,
         "レコード 1 でチェックを中止しました（HCD6025E）。ファイル全体が受け付けられなかったため、"
         "レコード 1–4 はチェックしていません。"},
        {"a short record", firstRecord + "005,,5\r\n" + sample,
         "レコード 2 でチェックを中止しました（HCD6029E）。ファイル全体が受け付けられなかったため、"
         "レコード 1–5 はチェックしていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A header row gives no kind to take: it is given.
        Check(dir_.Write("stops.csv", c.bytes).string(), {"--kind", "005"});
        const std::string dom = Dom();
        EXPECT_THAT(dom, HasSubstr("<p class=\"stop\">" + c.stop + "</p>"));
        EXPECT_THAT(dom, HasSubstr(": チェックしていません</td>"));
        EXPECT_THAT(dom, Not(HasSubstr("エラーなし")));
        EXPECT_THAT(dom, HasSubstr("<th>チェックしたレコード</th><td>0</td>"));
    }
}

// 10 000 records with about ten errors each, more than the component
// lists: the grid is bounded, the list paged, the page small; the note says
// where the list ends.
TEST_F(ReportBrowserTest, AHundredThousandErrorsOpenWithinSeconds) {
    const nlohmann::json run = Check(dir_.Write("many.csv", ManyErrorsCsv(10000, 11)).string());
    ASSERT_EQ(run.at("truncated"), true);
    EXPECT_LT(fs::file_size(Report()), 4u * 1024u * 1024u);
    const auto start = std::chrono::steady_clock::now();
    const std::string dom = Dom();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(seconds.count(), 20.0);  // a few seconds here; loose for a busy machine
    EXPECT_EQ(Count(dom, "<tr class=\"rec\""), 200u);
    EXPECT_THAT(dom, HasSubstr("<span id=\"p-text\">1 / 100 ページ（100000 件）</span>"));
    EXPECT_EQ(Count(dom, "<tr data-codes="), 0u);  // the script's rows carry no attributes
    EXPECT_THAT(dom, HasSubstr("の誤りは一覧にありません。</p>"));
}

// Filtering by column narrows the grid's columns; the columns that say
// whose certificate a record is stay, headings and cells alike.
TEST_F(ReportBrowserTest, FilteringByColumnNarrowsTheColumns) {
    Check(dir_.Write("two.csv", ManyErrorsCsv(3, 3)).string());
    const ToolOutput filtered = HeadlessChromium::Run(
        *browser_, dir_.path() / "filtered", {"--dump-dom"}, "file://" + Report() + "#column=9");
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_THAT(filtered.out, HasSubstr("<th data-c=\"8\" class=\"ecol\" hidden=\"\">"));
    EXPECT_THAT(filtered.out, HasSubstr("<th data-c=\"9\" class=\"ecol\">"));
    EXPECT_THAT(filtered.out, HasSubstr("<th data-c=\"1\" class=\"ctx\">"));
    EXPECT_THAT(filtered.out, HasSubstr("<td data-c=\"1\">005</td>"));
    EXPECT_THAT(filtered.out, HasSubstr("<td class=\"err\" data-c=\"10\" data-col=\"10\" "
                                        "data-codes=\"HCD6037E\" hidden=\"\">"));
    // The list narrows too: its rows carry the column they are of.
    EXPECT_THAT(filtered.out, HasSubstr("<tr data-codes=\"HCD6037E\" data-col=\"8\" hidden=\"\">"));
}

}  // namespace
}  // namespace tovrel::test
