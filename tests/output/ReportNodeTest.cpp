/*
 * Tests how a report's definition tree turns CSV records into XML documents and result lines. A
 * typical test builds a tree, gives the report its kind and version with SetRunInfo, parses
 * records and runs WriteAll, which feeds them row by row into one DocumentStore. Single-record
 * documents are complete at that point; grouped ones stay open until Finish puts deferred root
 * start tags in front and end tags behind. A failure shows as a false result and a detail in the
 * collector, which outlives a single call and is therefore reset before a test reads it.
 */
#include "output/ReportNode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "OutputFixture.h"
#include "output/ResultLine.h"

namespace tovrel::test {
namespace {

// Joins template items into the XML text that BuildTree takes. The second string of a pair is the
// parent id, optionally followed by a blank and raw attributes. Nothing is escaped, and a parent
// has to be listed before its children, as BuildTree counts an item whose parent is not yet placed
// as unplaced.
std::string Items(const std::vector<std::pair<std::string, std::string>>& nodes) {
    // id, "parent[ attributes]"
    std::string items;
    for (const auto& [id, rest] : nodes) {
        const size_t blank = rest.find(' ');
        const std::string parent = rest.substr(0, blank);
        // The blank stays at the front of the attributes, so they can follow the closing quote of
        // parent directly. substr(npos) would throw std::out_of_range, hence the separate branch;
        // substr(0, npos) above is fine and takes the whole text as the parent.
        const std::string attributes = blank == std::string::npos ? "" : rest.substr(blank);
        items +=
            "<item type=\"Normal\" id=\"" + id + "\" parent=\"" + parent + "\"" + attributes + "/>";
    }
    return items;
}

// Converts every record of the records into the store, as the whole-file
// pass does; returns the index of the first record that failed, or -1.
int WriteAll(ReportNode& report, DocumentStore& store, CsvRecordSet& records,
             const std::string& software = "Soft", const std::string& producer = "") {
    for (int row = 0; row < records.RecordCount(); ++row) {
        // Stops at the first failure, so later records never reach the report and the store shows
        // the state which that failure left behind. Rows count from 0: a return of 1 means that
        // the second record failed.
        if (!report.WriteNode(store, records.View(), row, Widen(software), Widen(producer))) {
            return row;
        }
    }
    return -1;
}

// Ends a run: first the deferred start tags, then the end tags, so that a kind 003 group gets
// both. A failing ASSERT returns from Finish only; the calling test is marked as failed but goes
// on with its next line.
void Finish(ReportNode& report, DocumentStore& store) {
    report.AddDeferredRoots(store);
    ASSERT_TRUE(report.CloseDocuments(store));
}

// The id is compared whole and with case, so a lower-case id or one with an extra digit leaves the
// flag unset. The second half shows that SetReportInfo clears the counts of merged records even
// when the id stays the same.
TEST(ReportNodeTest, SetReportInfoSetsTheTeg830FlagExactly) {
    const std::vector<std::pair<std::u16string, bool>> cases = {
        {u"TEG830", true}, {u"teg830", false}, {u"TEG8300", false}, {u"TEG822", false}};
    for (const auto& [id, flag] : cases) {
        ReportNode report{tovrel::test::TestErrors()};
        report.SetReportInfo(id, u"1.0");
        EXPECT_EQ(report.IsTEG830(), flag) << Narrow(id);
        EXPECT_EQ(Narrow(report.Id()), Narrow(id));
        EXPECT_EQ(Narrow(report.ReportVersion()), "1.0");
    }
    ReportNode report{tovrel::test::TestErrors()};
    report.SetReportInfo(u"TEG830", u"1.0");
    std::string document;
    // Joining a page 1 block into an empty document creates the one count, for key K, that the
    // repeated SetReportInfo then has to clear.
    ASSERT_TRUE(report.JoinRecord(document, "<TEG830-1 page=\"1\"></TEG830-1>", {u"K", false}));
    EXPECT_EQ(report.MergedRecordCounts().size(), 1u);
    report.SetReportInfo(u"TEG830", u"1.0");
    EXPECT_TRUE(report.MergedRecordCounts().empty());
}

// Kind 005: every record is a document of its own, complete at once.
TEST(ReportNodeTest, SingleRecordDocumentsAreComplete) {
    ResetCollector();
    Tree tree = BuildTree("TEG840", "1.0",
                          Items({{"KNA00000", "TEG840"},
                                 {"KNA00010", "KNA00000 column=\"3\""},
                                 {"KNB00000", "TEG840 column=\"6\""}}));
    // With grouping flag 0 the code G in column 2 has no effect on the key. The key is the 1-based
    // record number in five digits, so the two records become 00001 and 00002.
    tree.report->SetRunInfo(0, u"005", u"1.0");
    auto records = ParseRecords(
        "005",
        Line(224, {{1, "005"}, {2, "G"}, {3, "a<1"}, {6, "N1"}, {7, "X"}, {224, "P&Q"}}) +
            Line(224, {{1, "005"}, {3, "b"}, {6, "N2"}, {224, "R"}}),
        224);
    DocumentStore store;
    EXPECT_EQ(WriteAll(*tree.report, store, *records, "S<1>"), -1);
    // Complete before the end of the run.
    EXPECT_EQ(KeyTexts(store), (std::vector<std::string>{"00001", "00002"}));
    // Values are escaped on their way into the XML: a<1 from column 3, the producer P&Q from
    // column 224 and the software name S<1>. Head is given the escaped forms, because the texts
    // are compared character by character.
    EXPECT_EQ(Xml(store, "00001", true),
              Head("005", "TEG840", "1.0", "P&amp;Q", "S&lt;1&gt;") +
                  "<KNA00000><KNA00010>a&lt;1</KNA00010></KNA00000><KNB00000>N1</KNB00000>"
                  "</TEG840>");
    EXPECT_EQ(Xml(store, "00002", true),
              Head("005", "TEG840", "1.0", "R", "S&lt;1&gt;") +
                  "<KNA00000><KNA00010>b</KNA00010></KNA00000><KNB00000>N2</KNB00000></TEG840>");
    // For kind 005 column 6 gives the second field and column 7 the third. The file name consists
    // of the kind's title, the key and, for a single record, the second field.
    EXPECT_EQ(ResultLine(store, "00001", true),
              "\"00001\",\"N1\",\"X\",\"国民年金保険料等控除証明書_00001_N1.xml\"");
    EXPECT_TRUE(store.grouping.empty());
    // A copy and not a reference, since Finish works on the same store and the comparison needs
    // the text from before it.
    const std::string first = store.documents.begin()->second.xml;
    Finish(*tree.report, store);
    EXPECT_EQ(store.documents.begin()->second.xml, first);  // nothing added at the end
    EXPECT_EQ(TakeDetail(), "");
}

// Five records written in quick succession must not share an id. The set shows this at the end:
// one repeated id would leave it with fewer than five entries.
TEST(ReportNodeTest, IdentifiersAreDistinctAndDatedFromTheStamp) {
    Tree tree = BuildTree("TEG840", "1.0", Items({{"A", "TEG840 column=\"3\""}}));
    tree.report->SetRunInfo(0, u"005", u"1.0");
    std::string csv;
    for (int i = 0; i < 5; ++i)
        csv += Line(224, {{1, "005"}, {3, "v"}});
    auto records = ParseRecords("005", csv, 224);
    DocumentStore store;
    ASSERT_EQ(WriteAll(*tree.report, store, *records, "S", "P"), -1);
    std::set<std::string> ids;
    for (const auto& [key, document] : store.documents) {
        const std::string& xml = document.xml;
        // 5 is the length from the blank to the opening quote, so id points at the T of TEG840; 12
        // does the same for sakuseiDay below. For a day of 2024-01-05 the pieces at offsets 2, 5
        // and 8 give 240105, which has to follow the six characters of TEG840 in the id.
        const size_t id = xml.find(" id=\"TEG840") + 5;
        ids.insert(xml.substr(id, xml.find('"', id) - id));
        const size_t day = xml.find("sakuseiDay=\"") + 12;
        // yyyy-MM-dd of the same stamp: the id holds yyMMdd after the prefix.
        EXPECT_EQ(xml.substr(day + 2, 2) + xml.substr(day + 5, 2) + xml.substr(day + 8, 2),
                  xml.substr(id + 6, 6));
    }
    EXPECT_EQ(ids.size(), 5u);
}

// Kind 001, version 1.1: later records of a group add only the blocks that
// hold the repeated tag.
class GroupedKind001Test : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        // WCD00000 is the block that later records of a group repeat, with column 4 two levels
        // down in WCE00010. WZZ00000 follows it in the template, so the tests can tell that
        // repeated blocks go to the end of the document and not next to the first WCD00000.
        tree = BuildTree("TEG800", "1.1",
                         Items({{"WAA00000", "TEG800"},
                                {"WAA00010", "WAA00000 column=\"3\""},
                                {"WCD00000", "TEG800"},
                                {"WCE00000", "WCD00000"},
                                {"WCE00010", "WCE00000 column=\"4\""},
                                {"WZZ00000", "TEG800 column=\"5\""}}));
    }
    // One record of 49 columns. An empty group makes it a document of its own. c3 lands in a block
    // that a document holds once, c4 in the repeated one. Column 7 is the third field of the
    // result line and column 49 the producer name.
    std::string Record(const std::string& group, const std::string& c3, const std::string& c4) {
        return Line(49,
                    {{1, "001"}, {2, group}, {3, c3}, {4, c4}, {5, "z"}, {7, "K"}, {49, "Prod"}});
    }
    Tree tree;
};

// The first G record writes the whole template. The next two add their WCD00000 block only, so a2
// and a3 appear nowhere. The fourth record has no code and becomes 00004, not 00001, since the
// numbering counts grouped records too.
TEST_F(GroupedKind001Test, GroupGrowsByRepeatedBlocks) {
    tree.report->SetRunInfo(1, u"001", u"1.1");
    auto records = ParseRecords("001",
                                Record("G", "a1", "e1") + Record("G", "a2", "e2") +
                                    Record("G", "a3", "e3") + Record("", "a4", "e4"),
                                49);
    DocumentStore store;
    ASSERT_EQ(WriteAll(*tree.report, store, *records), -1);
    EXPECT_EQ(KeyTexts(store), (std::vector<std::string>{"G", "00004"}));
    const std::string head = Head("001", "TEG800", "1.1", "Prod", "Soft");
    // Not closed until the end of the run.
    EXPECT_EQ(Xml(store, "G", false),
              head +
                  "<WAA00000><WAA00010>a1</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e1</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000>"
                  "<WCD00000><WCE00000><WCE00010>e2</WCE00010></WCE00000></WCD00000>"
                  "<WCD00000><WCE00000><WCE00010>e3</WCE00010></WCE00000></WCD00000>");
    // For G this adds nothing but the end tag of the root; 00004 already has its own and must not
    // get a second one.
    Finish(*tree.report, store);
    EXPECT_EQ(Xml(store, "G", false),
              head +
                  "<WAA00000><WAA00010>a1</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e1</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000>"
                  "<WCD00000><WCE00000><WCE00010>e2</WCE00010></WCE00000></WCD00000>"
                  "<WCD00000><WCE00000><WCE00010>e3</WCE00010></WCE00000></WCD00000>"
                  "</TEG800>");
    EXPECT_EQ(Xml(store, "00004", true),
              head +
                  "<WAA00000><WAA00010>a4</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e4</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000></TEG800>");
    // A grouped line has a hyphen as its second field, so its file name takes the third field, K.
    // The single one uses its second field, e4.
    EXPECT_EQ(ResultLine(store, "G", false), "\"G\",\"-\",\"K\",\"生命保険料控除証明書_G_K.xml\"");
    EXPECT_EQ(ResultLine(store, "00004", true),
              "\"00004\",\"e4\",\"K\",\"生命保険料控除証明書_00004_e4.xml\"");
    EXPECT_EQ(TakeDetail(), "");
}

// The second record is what makes this test work: the joining record needs the repeated block
// known for the kind and version, so untrimmed values would show there, just as version 1.2 does
// in the next test.
TEST_F(GroupedKind001Test, KindAndVersionAreTrimmed) {
    tree.report->SetRunInfo(1, u" 001 ", u"\t1.1 ");
    auto records = ParseRecords("001", Record("G", "a1", "e1") + Record("G", "a2", "e2"), 49);
    DocumentStore store;
    ASSERT_EQ(WriteAll(*tree.report, store, *records), -1);
    Finish(*tree.report, store);
    EXPECT_EQ(Xml(store, "G", false),
              Head("001", "TEG800", "1.1", "Prod", "Soft") +
                  "<WAA00000><WAA00010>a1</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e1</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000>"
                  "<WCD00000><WCE00000><WCE00010>e2</WCE00010></WCE00000></WCD00000></TEG800>");
    EXPECT_EQ(TakeDetail(), "");
}

// Row 0 passes, since the first record of a group writes the whole template. Row 1 has to join
// that document and fails, as version 1.2 has no repeated block to add.
TEST_F(GroupedKind001Test, VersionWithoutRepeatedBlockFailsTheJoiningRecord) {
    tree.report->SetRunInfo(1, u"001", u"1.2");
    auto records = ParseRecords("001", Record("G", "a1", "e1") + Record("G", "a2", "e2"), 49);
    DocumentStore store;
    EXPECT_EQ(WriteAll(*tree.report, store, *records), 1);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// A grouping code that reads like a record number must not meet the
// single-record document of that record.
TEST_F(GroupedKind001Test, GroupingCodeLikeRecordNumberKeepsBothDocuments) {
    tree.report->SetRunInfo(1, u"001", u"1.1");
    auto records = ParseRecords(
        "001", Record("00002", "a1", "e1") + Record("", "a2", "e2") + Record("00002", "a3", "e3"),
        49);
    DocumentStore store;
    ASSERT_EQ(WriteAll(*tree.report, store, *records), -1);
    Finish(*tree.report, store);
    // A key pairs its text with a flag for single records, so the code 00002 and the second record
    // stay two entries. The keys stand in the order in which the documents were begun; record 3
    // goes back into the first one.
    ASSERT_EQ(store.keys.size(), 2u);
    EXPECT_EQ(store.keys[0], (DocumentKey{u"00002", false}));
    EXPECT_EQ(store.keys[1], (DocumentKey{u"00002", true}));
    const std::string head = Head("001", "TEG800", "1.1", "Prod", "Soft");
    EXPECT_EQ(Xml(store, "00002", false),
              head +
                  "<WAA00000><WAA00010>a1</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e1</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000>"
                  "<WCD00000><WCE00000><WCE00010>e3</WCE00010></WCE00000></WCD00000>"
                  "</TEG800>");
    EXPECT_EQ(Xml(store, "00002", true),
              head +
                  "<WAA00000><WAA00010>a2</WAA00010></WAA00000>"
                  "<WCD00000><WCE00000><WCE00010>e2</WCE00010></WCE00000></WCD00000>"
                  "<WZZ00000>z</WZZ00000></TEG800>");
    EXPECT_EQ(ResultLine(store, "00002", false),
              "\"00002\",\"-\",\"K\",\"生命保険料控除証明書_00002_K.xml\"");
    EXPECT_EQ(ResultLine(store, "00002", true),
              "\"00002\",\"e2\",\"K\",\"生命保険料控除証明書_00002_e2.xml\"");
}

TEST_F(GroupedKind001Test, FailingNodeEmptiesTheStore) {
    // Column 60 lies beyond the 49 columns of the record, so WBB00000 fails after WAA00000 could
    // already be written.
    tree = BuildTree(
        "TEG800", "1.1",
        Items({{"WAA00000", "TEG800 column=\"3\""}, {"WBB00000", "TEG800 column=\"60\""}}));
    // The new tree brings a new report, so the values SetRunInfo gave the old one have to be set
    // again.
    tree.report->SetRunInfo(1, u"001", u"1.1");
    auto records = ParseRecords("001", Record("", "a1", "e1"), 49);
    DocumentStore store;
    // A document put in by hand plays the part of earlier work. One failing node clears the key
    // list and the map as a whole, not just what the failing record had written.
    store.keys.push_back({u"X", false});
    store.documents[{u"X", false}] = {u"line", "<x/>"};
    EXPECT_EQ(WriteAll(*tree.report, store, *records), 0);
    EXPECT_TRUE(store.keys.empty());
    EXPECT_TRUE(store.documents.empty());
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// Kind 001 takes the producer name from column 49, which a record of 10 columns does not have.
// WriteAll passes an empty producer by default; that forces the lookup, and the record fails.
TEST_F(GroupedKind001Test, ShortRecordWithoutProducerColumnIsUnexpected) {
    tree.report->SetRunInfo(1, u"001", u"1.1");
    auto records =
        ParseRecords("001", Line(10, {{1, "001"}, {3, "a"}, {4, "e"}, {5, "z"}, {7, "K"}}), 10);
    DocumentStore store;
    EXPECT_EQ(WriteAll(*tree.report, store, *records), 0);
    EXPECT_TRUE(store.documents.empty());
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    // With the caller's producer name the producer column is not needed.
    ResetCollector();
    EXPECT_EQ(WriteAll(*tree.report, store, *records, "Soft", "Given"), -1);
    // Position 0 means that the document starts with this head, the producer Given included. The
    // text after the head is not compared.
    EXPECT_EQ(Xml(store, "00001", true).find(Head("001", "TEG800", "1.1", "Given", "Soft")), 0u);
}

// The report never gets a node. WriteNode is refused without records and also with them, and
// CloseDocuments is refused on a store that holds no document. The same detail is left each time.
TEST(ReportNodeTest, NoRecordsOrNoNodesIsUnexpected) {
    ResetCollector();
    ReportNode report{tovrel::test::TestErrors()};
    report.SetReportInfo(u"TEG840", u"1.0");
    report.SetRunInfo(0, u"005", u"1.0");
    DocumentStore store;
    EXPECT_FALSE(report.WriteNode(store, nullptr, 0, u"S", u"P"));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    auto records = ParseRecords("005", Line(224, {{1, "005"}}), 224);
    EXPECT_FALSE(report.WriteNode(store, records->View(), 0, u"S", u"P"));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_FALSE(report.CloseDocuments(store));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// Kind 003: the root start tag of a group is put in front at the end, with
// the producer name marked when the group's records disagree.
TEST(ReportNodeTest, DeferredRootMarksDifferingProducers) {
    // The mark follows the group's first producer once a record differs. In the third case the
    // last name equals the first again, yet the mark stays; the ampersand is escaped and the mark
    // comes after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"A", "A", "B"}, "A等"}, {{"A", "A", "A"}, "A"}, {{"A&", "B", "A&"}, "A&amp;等"}};
    for (const auto& [producers, expected] : cases) {
        ResetCollector();
        Tree tree = BuildTree("TEG822", "1.0",
                              Items({{"WLA00000", "TEG822 column=\"3\""},
                                     {"WLB00000", "TEG822"},
                                     {"WLB00010", "WLB00000 column=\"4\""}}));
        tree.report->SetRunInfo(1, u"003", u"1.0");
        std::string csv;
        for (size_t i = 0; i < producers.size(); ++i) {
            // Column 8 is the producer of kind 003. Column 4 runs from r1 to r3 and so shows the
            // order in which the WLB00000 blocks were added, while the value c in WLA00000 is
            // written once.
            csv += Line(8, {{1, "003"},
                            {2, "G"},
                            {3, "c"},
                            {4, "r" + std::to_string(i + 1)},
                            {8, producers[i]}});
        }
        // Without a grouping code this record stays outside G: its producer Z does not lead to a
        // mark on G, as the case with three equal names shows. As the fourth record it gets the
        // key 00004.
        csv += Line(8, {{1, "003"}, {3, "s"}, {4, "single"}, {8, "Z"}});
        auto records = ParseRecords("003", csv, 8);
        DocumentStore store;
        ASSERT_EQ(WriteAll(*tree.report, store, *records), -1);
        // Until the end the group holds its body only; the single one is complete.
        EXPECT_EQ(Xml(store, "G", false),
                  "<WLA00000>c</WLA00000><WLB00000><WLB00010>r1</WLB00010></WLB00000>"
                  "<WLB00000><WLB00010>r2</WLB00010></WLB00000>"
                  "<WLB00000><WLB00010>r3</WLB00010></WLB00000>");
        // The one pending entry belongs to G. It keeps what the start tag needs until
        // AddDeferredRoots puts the tag in front of the body.
        EXPECT_EQ(store.grouping.size(), 1u);
        EXPECT_EQ(Xml(store, "00004", true),
                  Head("003", "TEG822", "1.0", "Z", "Soft") +
                      "<WLA00000>s</WLA00000><WLB00000><WLB00010>single</WLB00010></WLB00000>"
                      "</TEG822>");
        Finish(*tree.report, store);
        EXPECT_EQ(Xml(store, "G", false),
                  Head("003", "TEG822", "1.0", expected, "Soft") +
                      "<WLA00000>c</WLA00000><WLB00000><WLB00010>r1</WLB00010></WLB00000>"
                      "<WLB00000><WLB00010>r2</WLB00010></WLB00000>"
                      "<WLB00000><WLB00010>r3</WLB00010></WLB00000></TEG822>");
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST(ReportNodeTest, DeferredRootWithoutAttributeFails) {
    ResetCollector();
    DocumentStore store;
    const DocumentKey key{u"G", false};
    store.keys.push_back(key);
    store.documents[key] = {u"line", "<b/>"};
    // Set by hand, so no record has to be converted first. The entry lists just VR and id as root
    // attributes, fewer than a start tag carries, and AddDeferredRoots refuses it.
    store.grouping[key] = {u"", u"TEG822", {{u"VR", u"1.0"}, {u"id", u"x"}}, false};
    EXPECT_FALSE(ReportNode(tovrel::test::TestErrors()).AddDeferredRoots(store));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// TEG830: ten records on page 1, then blocks of twenty on page 2.
class Teg830Test : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        Build();
    }
    // Kept apart from SetUp so that a test can start over with a new report. The merged counts
    // live in the report and not in the store, so a new store alone would not reset them for the
    // key D1.
    void Build() {
        // On page 1 the repeated WML00010 lies inside WML00000, with WMZ00000 behind it, so a
        // joining record has to be put in the middle of the page. Page 2 has one level more to
        // decide on: a record either continues the last WMN00000 or begins a new one.
        tree = BuildTree("TEG830", "1.0",
                         Items({{"TEG830-1", "TEG830 page=\"1\""},
                                {"WMA00000", "TEG830-1 column=\"3\""},
                                {"WML00000", "TEG830-1"},
                                {"WML00010", "WML00000"},
                                {"WML00020", "WML00010 column=\"21\" rejectEmpty=\"1\""},
                                {"WMZ00000", "TEG830-1 column=\"4\""},
                                {"TEG830-2", "TEG830 page=\"2\""},
                                {"WMN00000", "TEG830-2"},
                                {"WMN00010", "WMN00000"},
                                {"WMN00020", "WMN00010 column=\"21\""}}));
        // A misplaced or refused item would otherwise show up much later, as a difference in the
        // document text.
        ASSERT_EQ(tree.unplaced + tree.failed, 0);
        tree.report->SetRunInfo(1, u"004", u"1.0");
    }
    // Gives R101 for record 1 and R111 for record 11, so an entry tells which record it came from.
    static std::string Entry(int i) { return "R" + std::to_string(100 + i); }
    // Column 4 changes with the record, z1, z2 and so on, while the donor in column 3 and the
    // producer in column 6 stay the same. Column 21 carries the entry.
    std::unique_ptr<CsvRecordSet> Records(int count, const std::string& group = "D1") {
        std::string csv;
        for (int i = 1; i <= count; ++i) {
            csv += Line(21, {{1, "004"},
                             {2, group},
                             {3, "Donor"},
                             {4, "z" + std::to_string(i)},
                             {6, "Prod"},
                             {21, Entry(i)}});
        }
        return ParseRecords("004", csv, 21);
    }
    // last is the record whose column 4 shows in WMZ00000. A record that joins page 1 also
    // replaces what follows the entries, so ten records leave R101 to R110 and then z10, not z1.
    static std::string Page1(int count, int last) {
        std::string text = "<TEG830-1 page=\"1\"><WMA00000>Donor</WMA00000><WML00000>";
        for (int i = 1; i <= count; ++i) {
            text += "<WML00010><WML00020>" + Entry(i) + "</WML00020></WML00010>";
        }
        return text + "</WML00000><WMZ00000>z" + std::to_string(last) + "</WMZ00000></TEG830-1>";
    }
    static std::string Page2(int from, int to) {
        std::string text = "<TEG830-2 page=\"2\">";
        for (int i = from; i <= to; ++i) {
            // Opens a block at the first entry and after every twentieth. From 11 to 31 blocks
            // open at 11 and 31 and close at 30 and 31. With 30 as the last entry both closing
            // conditions hold at once, and the end tag is still written once.
            if ((i - from) % 20 == 0)
                text += "<WMN00000>";
            text += "<WMN00010><WMN00020>" + Entry(i) + "</WMN00020></WMN00010>";
            if ((i - from) % 20 == 19 || i == to)
                text += "</WMN00000>";
        }
        return text + "</TEG830-2>";
    }
    Tree tree;
};

TEST_F(Teg830Test, MergesDonorRecordsIntoTwoPages) {
    // The counts sit on the edges: 10 fills page 1, 11 opens page 2, 30 fills its first block of
    // twenty and 31 opens the second block.
    for (int count : {1, 10, 11, 12, 30, 31}) {
        SCOPED_TRACE(count);
        ResetCollector();
        Build();
        auto records = Records(count);
        DocumentStore store;
        ASSERT_EQ(WriteAll(*tree.report, store, *records), -1);
        Finish(*tree.report, store);
        // From record 11 on page 1 stays as record 10 left it, z10 in WMZ00000 included, which is
        // why both arguments stop at 10.
        std::string expected = Head("004", "TEG830", "1.0", "Prod", "Soft") +
                               Page1(std::min(count, 10), std::min(count, 10));
        if (count > 10)
            expected += Page2(11, count);
        EXPECT_EQ(Xml(store, "D1", false), expected + "</TEG830>");
        // The count runs across both pages: 31 records are 10 on page 1 and 21 on page 2.
        EXPECT_EQ(tree.report->MergedRecordCounts().at({u"D1", false}), count);
        EXPECT_EQ(ResultLine(store, "D1", false),
                  "\"D1\",\"-\",\"Donor\",\"寄附金控除に関する証明書_D1_Donor.xml\"");
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST_F(Teg830Test, RecordAfterTheLimitIsUnexpected) {
    // There is room for 1010 records: 10 on page 1 and 1000, or fifty blocks of twenty, on page 2.
    // Rows count from 0, so row 1010 is record 1011, the first one refused.
    auto records = Records(1011);
    DocumentStore store;
    EXPECT_EQ(WriteAll(*tree.report, store, *records), 1010);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(Teg830Test, FirstRecordWithoutPage1IsUnexpected) {
    // The page 1 node writes nothing for a record whose columns are empty.
    tree = BuildTree("TEG830", "1.0",
                     Items({{"TEG830-1", "TEG830 page=\"1\" rejectEmpty=\"1\""},
                            {"WML00000", "TEG830-1 column=\"21\" rejectEmpty=\"1\""},
                            {"TEG830-2", "TEG830 page=\"2\""},
                            {"WMN00000", "TEG830-2 column=\"3\""}}));
    tree.report->SetRunInfo(1, u"004", u"1.0");
    // Column 3 holds x, so the page 2 node would have something to write. The first record of a
    // document must yield page 1 all the same, and with column 21 empty rejectEmpty drops that
    // page.
    auto records = ParseRecords("004", Line(21, {{1, "004"}, {2, "D1"}, {3, "x"}}), 21);
    DocumentStore store;
    EXPECT_EQ(WriteAll(*tree.report, store, *records), 0);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(Teg830Test, ARecordThatNoPageTakesFailsInsteadOfVanishing) {
    // Templates that lack one of the two pages: the record whose page is
    // missing must not be dropped from the donor's document in silence.
    struct Case {
        const char* name;
        std::string items;
        int records;
        int failingRecord;  // 0-based
    };
    // In the first case ten records fill page 1 and the eleventh, index 10, needs the page that
    // the template lacks. In the second the very first record needs page 1 and the template has
    // page 2 only.
    const Case cases[] = {
        {"no page 2 for record 11",
         Items({{"TEG830-1", "TEG830 page=\"1\""},
                {"WML00000", "TEG830-1"},
                {"WML00010", "WML00000 column=\"21\""}}),
         11, 10},
        {"no page 1 for record 1",
         Items({{"TEG830-2", "TEG830 page=\"2\""},
                {"WMN00000", "TEG830-2"},
                {"WMN00010", "WMN00000 column=\"21\""}}),
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        tree = BuildTree("TEG830", "1.0", c.items);
        tree.report->SetRunInfo(1, u"004", u"1.0");
        auto records = Records(c.records);
        DocumentStore store;
        EXPECT_EQ(WriteAll(*tree.report, store, *records), c.failingRecord);
        // In the first case the ten records merged before the failure are gone as well, since a
        // failing record empties the store.
        EXPECT_TRUE(store.documents.empty());
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

TEST(ReportNodeTest, MakeUpRepetitionReplacesTheTail) {
    std::string document = "<a><e>1</e></l>tail";
    ReportNode report{tovrel::test::TestErrors()};
    // The document is cut at 11, where the end tag of l starts, and the block is appended from 3,
    // where its e element starts. So the first e stays, the second follows, and the old tail gives
    // way to the new one.
    report.InsertRepeatedBlock(document, "<a><e>2</e></l>new", 11, 3);
    EXPECT_EQ(document, "<a><e>1</e><e>2</e></l>new");
    ResetCollector();
    // npos, the result of a search that found nothing, throws for either position. The document
    // stays as it was, and the collector holds the detail.
    EXPECT_ANY_THROW(report.InsertRepeatedBlock(document, "x", std::string::npos, 0));
    EXPECT_ANY_THROW(report.InsertRepeatedBlock(document, "x", 0, std::string::npos));
    EXPECT_EQ(document, "<a><e>1</e><e>2</e></l>new");
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// One case for KeyAndResultLine. producer is what the caller passes in and producerOut what the
// same variable holds afterwards. cells must have an entry for column 1, because the test reads
// the kind from there with at().
struct ResultLineCase {
    std::string name;
    int groupingFlag;
    int row;  // 0-based; earlier records are filler of the same kind
    std::map<int, std::string> cells;
    std::string producer;  // the caller's
    std::string key;
    bool single;
    std::string line;
    std::string producerOut;
};

TEST(ReportNodeTest, GetCsvContentGivesKeyAndResultLine) {
    // Quoted fields keep the raw text with quotes doubled, while the file name has such characters
    // replaced: A"B becomes A""B in the field and A_B in the name. The columns behind the fields
    // depend on the kind; kind 002 joins columns 3 and 4 into 12-34. A kind outside the table has
    // an empty title and third field, which leaves _G_.xml.
    const std::vector<ResultLineCase> cases = {
        {"kind 005 third record",
         0,
         2,
         {{1, "005"}, {2, "G"}, {6, "A\"B"}, {7, "X/Y"}},
         "P",
         "00003",
         true,
         "\"00003\",\"A\"\"B\",\"X/Y\",\"国民年金保険料等控除証明書_00003_A_B.xml\"",
         "P"},
        {"kind 001 grouped",
         1,
         0,
         {{1, "001"}, {2, "G01"}, {4, "n"}, {7, "K:1"}},
         "P",
         "G01",
         false,
         "\"G01\",\"-\",\"K:1\",\"生命保険料控除証明書_G01_K_1.xml\"",
         "P"},
        {"kind 002 joined field 2",
         1,
         0,
         {{1, "002"}, {3, "12"}, {4, "34"}, {5, "f3"}},
         "P",
         "00001",
         true,
         "\"00001\",\"12-34\",\"f3\",\"地震保険料控除証明書_00001_12-34.xml\"",
         "P"},
        {"kind 001 empty grouping code",
         1,
         1,
         {{1, "001"}, {4, "n"}, {7, "k"}},
         "P",
         "00002",
         true,
         "\"00002\",\"n\",\"k\",\"生命保険料控除証明書_00002_n.xml\"",
         "P"},
        {"path separator in key",
         1,
         0,
         {{1, "001"}, {2, "A\\B"}, {7, "k"}},
         "P",
         "A\\B",
         false,
         "\"A\\B\",\"-\",\"k\",\"生命保険料控除証明書_A_B_k.xml\"",
         "P"},
        {"quote in key",
         1,
         0,
         {{1, "001"}, {2, "A\"B"}, {7, "k"}},
         "P",
         "A\"B",
         false,
         "\"A\"\"B\",\"-\",\"k\",\"生命保険料控除証明書_A_B_k.xml\"",
         "P"},
        {"tab in grouped field 3",
         1,
         0,
         {{1, "001"}, {2, "G"}, {7, "K\tL"}},
         "P",
         "G",
         false,
         "\"G\",\"-\",\"K\tL\",\"生命保険料控除証明書_G_K_L.xml\"",
         "P"},
        {"producer from kind 003 column 8",
         1,
         0,
         {{1, "003"}, {2, "G"}, {4, "d"}, {8, "山田"}},
         "",
         "G",
         false,
         "\"G\",\"-\",\"d\",\"寄附金受領証明書_G_d.xml\"",
         "山田"},
        {"producer from kind 004 column 6",
         1,
         0,
         {{1, "004"}, {3, "d"}, {6, "W"}, {21, "e"}},
         "",
         "00001",
         true,
         "\"00001\",\"e\",\"d\",\"寄附金控除に関する証明書_00001_e.xml\"",
         "W"},
        {"kind 006",
         0,
         0,
         {{1, "006"}, {5, "f3"}, {7, "f2"}, {53, "M"}},
         "",
         "00001",
         true,
         "\"00001\",\"f2\",\"f3\",\"小規模企業共済等掛金控除証明書_00001_f2.xml\"",
         "M"},
        {"kind outside the table",
         1,
         0,
         {{1, "009"}, {2, "G"}},
         "P",
         "G",
         false,
         "\"G\",\"-\",\"\",\"_G_.xml\"",
         "P"},
    };
    for (const ResultLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        std::string csv;
        // The fillers hold the kind only. They move the tested record down, so that its number is
        // not 1: row 2 becomes 00003.
        for (int i = 0; i < c.row; ++i)
            csv += Line(224, {{1, c.cells.at(1)}});
        csv += Line(224, c.cells);
        auto records = ParseRecords(c.cells.at(1), csv, 224);
        ReportNode report{tovrel::test::TestErrors()};
        report.SetReportInfo(u"TEG800", u"1.0");
        // The run's kind stays 001 in every case, so the differing titles and columns have to come
        // from the records.
        report.SetRunInfo(c.groupingFlag, u"001", u"1.0");
        DocumentKey key;
        // The text old must not be left in the result: the line is replaced, not extended.
        std::u16string line = u"old";
        // A name given by the caller is kept. An empty one is filled from the record's producer
        // column, such as column 8 for kind 003.
        std::u16string producer = Widen(c.producer);
        EXPECT_EQ(report.KeyAndResultLine(records->View(), c.row, key, line, producer), c.single);
        EXPECT_EQ(key, (DocumentKey{Widen(c.key), c.single}));
        EXPECT_EQ(Narrow(line), c.line);
        EXPECT_EQ(Narrow(producer), c.producerOut);
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST(ReportNodeTest, FileNamePartsAndCsvFields) {
    EXPECT_EQ(Narrow(ReportNode::ToFileNamePart(u"a\\b/c:d*e?f\"g<h>i|j")), "a_b_c_d_e_f_g_h_i_j");
    // The seven control characters from \a (0x07) to \r (0x0d) are replaced one by one. Their
    // neighbours 0x06 and 0x0e stay, as do the hyphen, the kanji and the dot.
    EXPECT_EQ(Narrow(ReportNode::ToFileNamePart(u"\a\b\t\n\v\f\r\x06\x0e-山.x")),
              "_______\x06\x0e-山.x");
    // Only quotes are doubled, so two become four. Comma and backslash can stay, as the field
    // stands in quotes.
    EXPECT_EQ(Narrow(ResultLine::EscapeField(u"a\"\"b,c\\")), "a\"\"\"\"b,c\\");
}

}  // namespace
}  // namespace tovrel::test
