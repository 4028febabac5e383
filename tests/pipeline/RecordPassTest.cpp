/*
 * Runs small CSV files through RecordPass, either checking them or checking and building their
 * documents, and compares what comes back: the message number, the recorded errors as text, and
 * the stored documents. A test loads definitions, reads lines against them, sets the certificate
 * if it converts, starts the pass and then reads the error collector. That collector is shared by
 * every run here, so it is reset around each test and between the cases of a loop. In the detail
 * text an entry reads record, column, message: 00002-063-HCD6064E is record 2, column 63, and
 * zeros mean no particular record or column.
 */
#include "pipeline/RecordPass.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../definition/DefinitionFixture.h"
#include "TestRun.h"
#include "TestSupport.h"
#include "common/ErrorTable.h"
#include "csv/CsvRecordSet.h"

namespace tovrel::test {
namespace {

// A definition and its record set with the pass over them, as a run holds
// them.
struct PassRun : DefinitionRun {
    // The base DefinitionRun is constructed before this member, so definition already exists when
    // the pass is bound to it.
    RecordPass pass{definition, tovrel::test::TestErrors()};
};

// --- the whole-file pass ---------------------------------------------------

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after the last hit, so overlapping matches would count too:
    // "aa" occurs twice in "aaa". The tags counted below cannot overlap, and an opening tag such
    // as <WMN00010> does not match its closing tag.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A key as text; "#" marks a single-record document.
std::string KeyText(const DocumentKey& key) {
    // The mark keeps a grouping code that looks like a record number apart from the record itself:
    // code 00001 stays "00001", record 1 alone becomes "00001#".
    return Narrow(key.text) + (key.single ? "#" : "");
}

std::vector<std::string> Repeat(int count, const std::string& line) {
    return std::vector<std::string>(static_cast<size_t>(count), line);
}

// GoogleTest makes a new object of this class for each test, so run and store start out fresh, but
// the error collector outlives them and must be emptied on both sides. Tests that loop over
// several files use a local PassRun instead, so that no definition or record carries over from one
// case to the next.
class WholeFilePassTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }
    void TearDown() override { ResetCollector(); }

protected:
    // Loads the fixture of the form, reads the lines and checks every record.
    MessageNo Check(const std::string& form, const std::string& kind,
                    const std::vector<std::string>& lines, const RunContext* job = nullptr) {
        // These are EXPECT and not ASSERT because ASSERT needs a function returning void. A failed
        // load or read is therefore reported, but the pass still runs.
        EXPECT_TRUE(run.LoadFixture(form));
        EXPECT_TRUE(run.Read(kind, lines));
        return run.pass.CheckAllRecords(&run.csv, job);
    }
    // As Check, but converts: the kind and form version are set before the pass builds anything,
    // and the documents end up in store.
    MessageNo Make(const std::string& form, const std::string& kind,
                   const std::vector<std::string>& lines, const RunContext* job = nullptr) {
        EXPECT_TRUE(run.LoadFixture(form));
        EXPECT_TRUE(run.Read(kind, lines));
        run.definition.SetCertificate(Widen(kind), form == "TEG800" ? u"1.1" : u"1.0");
        return run.pass.CheckAndBuildAllRecords(store, &run.csv, u"soft", u"", job);
    }

    PassRun run;
    DocumentStore store;
};

TEST_F(WholeFilePassTest, LimitsTheRecordsOfOneGroupingCode) {
    struct Case {
        const char* form;
        const char* kind;
        int records;
        int32_t result;
        const char* detail;
    };
    // The limit is 100 records for kind 001 and 1010 for kind 004. Each record over it is reported
    // by its own number, so 102 records give entries for 101 and 102. The 004 case with 101
    // records shows that the lower limit does not reach that kind.
    const Case cases[] = {
        {"TEG800", "001", 100, 0, ""},
        {"TEG800", "001", 101, HCD6027E, "00101-000-HCD6027E"},
        {"TEG800", "001", 102, HCD6027E, "00101-000-HCD6027E,00102-000-HCD6027E"},
        {"TEG830", "004", 101, 0, ""},
        {"TEG830", "004", 1011, HCD6160E, "01011-000-HCD6160E"},
    };
    for (const Case& c : cases) {
        ResetCollector();
        const std::string line =
            std::string(c.kind) == "001" ? Kind001Line("G1") : Kind004Line("D1");
        PassRun local;
        ASSERT_TRUE(local.LoadFixture(c.form));
        ASSERT_TRUE(local.Read(c.kind, Repeat(c.records, line)));
        EXPECT_EQ(local.pass.CheckAllRecords(&local.csv, nullptr), c.result) << c.records;
        EXPECT_EQ(TakeDetail(), c.detail) << c.kind << " " << c.records;
    }
}

TEST_F(WholeFilePassTest, RecordsOfOneCodeMustAgreeInTheKindsColumns) {
    struct Case {
        const char* kind;
        std::map<int, std::string> second;  // cells of the second record that differ
        const char* detail;
    };
    // The first record is the reference, so the errors name record 2. Columns compared as a group
    // give one entry under the group's first column: changing 63 and 65 together yields 063 once,
    // and changing 9 and 11 yields 008 once. Differences in separate places give an entry each.
    const Case cases[] = {
        {"001", {}, ""},
        {"001", {{64, "7"}}, "00002-063-HCD6064E"},  // inside a group: its first column
        {"001", {{63, "4"}, {65, "2"}}, "00002-063-HCD6064E"},
        {"001", {{49, "別人"}, {7, "別契約者"}}, "00002-007-HCD6064E,00002-049-HCD6064E"},
        {"001", {{50, "別住所"}, {8, "99"}}, "00002-050-HCD6064E"},  // column 8 is not compared
        {"004", {{9, "1"}, {11, "2"}}, "00002-008-HCD6064E"},
        {"004", {{3, "別人"}, {16, "x"}}, "00002-003-HCD6064E,00002-016-HCD6064E"},
    };
    for (const Case& c : cases) {
        ResetCollector();
        PassRun local;
        const bool is001 = std::string(c.kind) == "001";
        ASSERT_TRUE(local.LoadFixture(is001 ? "TEG800" : "TEG830"));
        const std::string first = is001 ? Kind001Line("G") : Kind004Line("G");
        const std::string second = is001 ? Kind001Line("G", c.second) : Kind004Line("G", c.second);
        ASSERT_TRUE(local.Read(c.kind, {first, second}));
        const int32_t expected = std::string(c.detail).empty() ? 0 : HCD6064E;
        EXPECT_EQ(local.pass.CheckAllRecords(&local.csv, nullptr), expected) << c.detail;
        EXPECT_EQ(TakeDetail(), c.detail);
    }
}

TEST_F(WholeFilePassTest, RecordsWithoutGroupingCodeTakeNoPart) {
    // Taken as one group, these 102 records would break both rules: they are over the limit of
    // 100, and the last one differs in column 49.
    std::vector<std::string> lines = Repeat(101, Kind001Line(""));
    lines.push_back(Kind001Line("", {{49, "別人"}}));
    EXPECT_EQ(Check("TEG800", "001", lines), 0);
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(WholeFilePassTest, KindsWithoutGroupingNeverReachTheChecks) {
    std::vector<std::string> lines;
    // All 101 records carry the same G in column 2, one more than kind 001 allows, and column 6
    // differs in every one.
    for (int i = 0; i < 101; ++i)
        lines.push_back(Kind005Line({{2, "G"}, {6, "名前" + std::to_string(i)}}));
    EXPECT_EQ(Check("TEG840", "005", lines), 0);
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(WholeFilePassTest, AFailingRecordIsNeitherCountedNorTheReference) {
    std::vector<std::string> lines{Kind001Line("G", {{8, "x"}, {49, "甲"}})};
    lines.push_back(Kind001Line("G", {{49, "乙"}}));  // becomes the reference
    for (int i = 0; i < 98; ++i)
        lines.push_back(Kind001Line("G", {{49, "乙"}}));
    // The file has 101 records, but the first fails its own check, so this one is the 100th
    // counted and no limit error appears. Were the first record the reference, this line would
    // agree with it and records 2 to 100 would be the ones reported.
    lines.push_back(Kind001Line("G", {{49, "甲"}}));  // 100th counted record
    EXPECT_EQ(Check("TEG800", "001", lines), HCD6064E);
    EXPECT_EQ(TakeDetail(), "00001-008-HCD6037E,00101-049-HCD6064E");
}

TEST_F(WholeFilePassTest, InterRecordErrorsFollowTheRecordErrors) {
    const std::vector<std::string> lines{Kind001Line("G"), Kind001Line("G", {{49, "乙"}}),
                                         Kind001Line("H", {{8, "x"}})};
    EXPECT_EQ(Check("TEG800", "001", lines), HCD6037E);  // the last error found
    const auto& list = tovrel::test::TestErrors().GetErrorList();
    ASSERT_EQ(list.size(), 2u);
    // Record 2's disagreement is found before record 3's own error, yet it is listed after it. The
    // returned number follows the order of finding, so it is not that of the list's last entry.
    EXPECT_EQ(list[0], (RecordedError{3, 8, HCD6037E}));
    EXPECT_EQ(list[1], (RecordedError{2, 49, HCD6064E}));
}

TEST_F(WholeFilePassTest, AnErrorStopsConversionButNotChecking) {
    test::ProgressCount progress;
    std::atomic<bool> cancel{false};
    test::TestRun job(&progress, &cancel);
    std::vector<std::string> lines = Repeat(5, Kind005Line());
    lines[2] = Kind005Line({{8, "x"}});
    EXPECT_EQ(Make("TEG840", "005", lines, &job), HCD6037E);
    // Five reports show that records 4 and 5 were still checked after the error in record 3. The
    // store stays empty although records 1 and 2 were clean.
    EXPECT_EQ(progress.calls, 5);
    EXPECT_EQ(progress.last, 5u);
    EXPECT_EQ(progress.max, 5u);
    EXPECT_TRUE(store.keys.empty());
    EXPECT_TRUE(store.documents.empty());
    EXPECT_EQ(TakeDetail(), "00003-008-HCD6037E");
}

TEST_F(WholeFilePassTest, ConvertsEveryRecordOfAnErrorFreeFile) {
    test::ProgressCount progress;
    test::TestRun job(&progress);
    EXPECT_EQ(Make("TEG840", "005", {Kind005Line(), Kind005Line({{8, "0012"}})}, &job), 0);
    EXPECT_EQ(progress.calls, 2);
    ASSERT_EQ(store.keys.size(), 2u);
    EXPECT_EQ(KeyText(store.keys[0]), "00001#");
    EXPECT_EQ(KeyText(store.keys[1]), "00002#");
    const std::string xml = store.documents.at(store.keys[1]).xml;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the stylesheet instruction.
    EXPECT_EQ(xml.rfind("<?xml-stylesheet", 0), 0u) << xml;
    EXPECT_NE(xml.find("CMTEG840-001.xsl"), std::string::npos);  // the kind reached the writer
    // The cell 0012 is written without its leading zeros.
    EXPECT_NE(xml.find("<KNC00010>12</KNC00010>"), std::string::npos) << xml;
    EXPECT_TRUE(xml.ends_with("</TEG840>"));
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(WholeFilePassTest, GathersGroupedRecordsIntoOneDocument) {
    // The three records of G share one document keyed by the code. The record without a code gets
    // its own, keyed by its place in the file, hence 00004 and not 00002.
    const std::vector<std::string> lines{Kind001Line("G", {{9, "P-1"}}),
                                         Kind001Line("G", {{9, "P-2"}}),
                                         Kind001Line("G", {{9, "P-3"}}), Kind001Line("")};
    EXPECT_EQ(Make("TEG800", "001", lines), 0);
    ASSERT_EQ(store.keys.size(), 2u);
    EXPECT_EQ(KeyText(store.keys[0]), "G");
    EXPECT_EQ(KeyText(store.keys[1]), "00004#");
    const std::string xml = store.documents.at(store.keys[0]).xml;
    EXPECT_EQ(Occurrences(xml, "<WCE00000>"), 3u);
    EXPECT_NE(xml.find("P-3"), std::string::npos);
    // Later records add only their repeated block, after the first record's body.
    EXPECT_TRUE(
        xml.ends_with("</WCF00000><WCE00000><WCE00010>P-2</WCE00010><WCE00020>1200</WCE00020>"
                      "</WCE00000><WCE00000><WCE00010>P-3</WCE00010><WCE00020>1200"
                      "</WCE00020></WCE00000></TEG800>"))
        << xml;
}

TEST_F(WholeFilePassTest, MergesTheRecordsOfADonorIntoTwoPages) {
    // Page 1 takes ten records and page 2 the rest, in blocks: 12 records leave 2, which fit one
    // block, and 31 leave 21, which need two.
    for (const auto& [records, blocks] : {std::pair{12, 1}, std::pair{31, 2}}) {
        ResetCollector();
        PassRun local;
        DocumentStore output;
        ASSERT_TRUE(local.LoadFixture("TEG830"));
        ASSERT_TRUE(local.Read("004", Repeat(records, Kind004Line("D"))));
        local.definition.SetCertificate(u"004", u"1.0");
        ASSERT_EQ(local.pass.CheckAndBuildAllRecords(output, &local.csv, u"soft", u"", nullptr), 0);
        ASSERT_EQ(output.documents.size(), 1u);
        const std::string xml = output.documents.begin()->second.xml;
        EXPECT_EQ(Occurrences(xml, "<TEG830-1 page=\"1\">"), 1u);
        EXPECT_EQ(Occurrences(xml, "<WML00010>"), 10u);
        EXPECT_EQ(Occurrences(xml, "<TEG830-2 page=\"2\">"), 1u);
        EXPECT_EQ(Occurrences(xml, "<WMN00000>"), static_cast<size_t>(blocks));
        EXPECT_EQ(Occurrences(xml, "<WMN00010>"), static_cast<size_t>(records - 10));
        EXPECT_TRUE(xml.ends_with("</WMN00000></TEG830-2></TEG830>")) << xml;
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST_F(WholeFilePassTest, CancellationLeavesNoErrorsAndNoOutput) {
    for (bool convert : {false, true}) {
        ResetCollector();
        PassRun local;
        DocumentStore output;
        std::atomic<bool> cancel{false};
        test::ProgressCount progress;
        // The flag is raised from inside the second progress report. The count of two calls
        // checked below shows that the pass went no further than that record.
        progress.onProgress = [&](uint32_t done) {
            if (done == 2)
                cancel = true;
        };
        test::TestRun job(&progress, &cancel);
        ASSERT_TRUE(local.LoadFixture("TEG840"));
        std::vector<std::string> lines = Repeat(5, Kind005Line());
        // When checking, record 1 has an error, so there is something recorded that the
        // cancellation must drop. When converting, all lines are clean, since an error would empty
        // the output by itself and hide what the cancellation does.
        lines[0] = convert ? Kind005Line() : Kind005Line({{8, "x"}});
        ASSERT_TRUE(local.Read("005", lines));
        // The result so far is not what this looks at: what stays behind is.
        if (convert) {
            local.definition.SetCertificate(u"005", u"1.0");
            (void)local.pass.CheckAndBuildAllRecords(output, &local.csv, u"soft", u"", &job);
        } else {
            (void)local.pass.CheckAllRecords(&local.csv, &job);
        }
        EXPECT_EQ(progress.calls, 2);
        EXPECT_TRUE(output.keys.empty() && output.documents.empty());
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST_F(WholeFilePassTest, AMissingCellDropsTheOutputWithoutAnError) {
    // The record passes the validation definition; only the template loaded next asks for column
    // 300. The failure thus comes while building, after the checks have succeeded.
    ASSERT_TRUE(run.Load(DefPath("TEG840_1.0_vld.xml"), 1));
    ASSERT_TRUE(run.LoadText(Definition("reportId=\"TEG840\" reportVR=\"1.0\"",
                                        "<item type=\"Normal\" id=\"X\" parent=\"TEG840\" "
                                        "column=\"300\"/>"),
                             2));
    ASSERT_TRUE(run.Read("005", {Kind005Line()}));
    run.definition.SetCertificate(u"005", u"1.0");
    EXPECT_EQ(run.pass.CheckAndBuildAllRecords(store, &run.csv, u"soft", u"", nullptr), HCD6000E);
    EXPECT_TRUE(store.documents.empty());
}

TEST_F(WholeFilePassTest, RefusesToRunWithoutItsInputs) {
    FormDefinition empty{tovrel::test::TestErrors()};
    RecordPass nothing(empty, tovrel::test::TestErrors());
    EXPECT_EQ(nothing.CheckAllRecords(nullptr, nullptr), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    // Only the validation definition is loaded here, enough for checking but not for building.
    ASSERT_TRUE(run.Load(DefPath("TEG840_1.0_vld.xml"), 1));
    ASSERT_TRUE(run.Read("005", {Kind005Line()}));
    // A conversion needs the template report as well.
    EXPECT_EQ(run.pass.CheckAndBuildAllRecords(store, &run.csv, u"soft", u"", nullptr), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_EQ(run.pass.CheckAcrossRecords(nullptr, 0), HCD6000E);
}

}  // namespace
}  // namespace tovrel::test
