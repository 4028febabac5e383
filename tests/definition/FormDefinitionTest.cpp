/*
 * Checks how FormDefinition turns definition XML into report nodes, and what it refuses. Most
 * tests go through DefinitionRun, which writes the text to a file, brackets Load with the parser's
 * Initialize and Terminate, and passes kind 1 for a validation definition or kind 2 for a
 * template. Failures are observed in two places: the error collector, which gets a general code or
 * nothing, and the debug log, which names the cause. A run keeps the reports it has loaded, so the
 * table-driven tests build a new one for each case.
 */
#include "definition/FormDefinition.h"

#include <gtest/gtest.h>

#include <atomic>

#include "DefinitionFixture.h"
#include "TestRun.h"
#include "TestSupport.h"
#include "common/ErrorTable.h"
#include "csv/CsvRecordSet.h"
#include "definition/DefinitionBounds.h"

namespace tovrel::test {
namespace {

// The collector is shared through TestErrors(), so it is cleared on both sides of a test: errors
// provoked here neither meet older ones nor stay behind for later tests.
class FormDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }
    void TearDown() override { ResetCollector(); }
};

TEST_F(FormDefinitionTest, ReadsValidationThenTemplateIntoTwoReports) {
    DefinitionRun run;
    ASSERT_TRUE(run.LoadFixture("TEG840"));
    // DefinitionRun takes the column count from the kind 1 load only, so the template loaded
    // afterwards cannot change it.
    EXPECT_EQ(run.columnCount, 224);
    const auto& reports = run.definition.Reports();
    // The order of loading is the order of the reports: validation at index 0, template at index
    // 1. The assertion stops the test before those indexes are used on a shorter list.
    ASSERT_EQ(reports.size(), 2u);

    const ReportNode& validation = *reports[0];
    EXPECT_EQ(Narrow(validation.Id()), "TEG840");
    EXPECT_EQ(Narrow(validation.ReportVersion()), "1.0");
    ASSERT_EQ(validation.Children().size(), 9u);  // flat, in file order
    EXPECT_EQ(validation.Children()[0]->Column(), 0);
    EXPECT_NE(validation.Children()[0]->Validator(), nullptr);
    EXPECT_EQ(validation.Children()[1]->Validator(), nullptr);  // item without checks
    // Column() counts from 0, so the last of the 224 columns is 223.
    EXPECT_EQ(validation.Children()[8]->Column(), 223);

    const ReportNode& tpl = *reports[1];
    ASSERT_EQ(tpl.Children().size(), 3u);
    EXPECT_EQ(Narrow(tpl.Children()[0]->Id()), "KNA00000");
    // Unlike the flat validation report, the template is a tree: an item hangs below the node its
    // parent attribute names.
    EXPECT_EQ(tpl.Children()[0]->Children().size(), 2u);
    EXPECT_EQ(tpl.Children()[1]->Children().size(), 3u);
    EXPECT_TRUE(tpl.Children()[1]->Children()[2]->RejectEmpty());
    EXPECT_EQ(run.definition.GroupingFlag(), 0);
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(FormDefinitionTest, GroupingFlagComesFromTheFormCode) {
    // The comparison is case-sensitive, so teg800 gives 0 although TEG800 gives 1. A form code
    // outside the grouped ones, such as TEG999, still loads and simply gets 0.
    const std::pair<std::string, int> cases[] = {{"TEG800", 1}, {"TEG830", 1}, {"TEG840", 0},
                                                 {"TEG850", 0}, {"TEG999", 0}, {"teg800", 0}};
    for (const auto& [form, flag] : cases) {
        DefinitionRun run;
        ASSERT_TRUE(run.LoadText(Definition("reportId=\"" + form + "\" reportVR=\"1.0\"", ""), 1))
            << form;
        EXPECT_EQ(run.definition.GroupingFlag(), flag) << form;
        EXPECT_EQ(Narrow(run.definition.ReportId()), form);
    }
}

// A hostile file (a million items, values of megabytes) used to be parsed
// and loaded whole, gigabytes later failing on the output size; it is
// refused on its bytes. Files at the bounds load.
TEST_F(FormDefinitionTest, RefusesAFileBeyondWhatADefinitionHolds) {
    const std::string report = "reportId=\"TEG840\" reportVR=\"1.0\" columnNum=\"224\"";
    // Builds count items with distinct ids (i0, i1, ...), all directly under the report, so that a
    // kind 2 load can place them and only their number decides the result.
    const auto flat = [](size_t count, const std::string& inside = "") {
        std::string items;
        for (size_t i = 0; i < count; ++i)
            items += "<item type=\"Normal\" id=\"i" + std::to_string(i) + "\" parent=\"TEG840\">" +
                     inside + "</item>";
        return items;
    };
    const std::string longest(DefinitionBounds::kMaxAttributeBytes, '1');
    // The loop includes kMaxItems itself, so the comment holds one item tag more than the bound
    // allows, and the CDATA section holds a run longer than the longest value. The file must load
    // all the same, since neither is real markup.
    std::string hidden = "<!--";
    for (size_t i = 0; i <= DefinitionBounds::kMaxItems; ++i)
        hidden += "<item/>";
    hidden += "--><![CDATA[<item " + longest + "x\"]]>";
    // These sit inside a single item, so the item bound is not touched. Together with definition,
    // report and that item the file has kMaxElements + 3 elements.
    std::string manyElements;
    for (size_t i = 0; i < DefinitionBounds::kMaxElements; ++i)
        manyElements += "<x/>";
    // Bounds are tested in pairs, at the limit and one past it. The longest value is in single
    // quotes and the longer one in double quotes, so both forms are measured. The unclosed value
    // must be refused for its length, not merely as broken XML.
    const struct {
        const char* name;
        std::string items;
        const char* log;  // empty: the file loads
    } cases[] = {
        {"as many items as may be", flat(DefinitionBounds::kMaxItems), ""},
        {"one item more", flat(DefinitionBounds::kMaxItems + 1),
         "定義体の項目数が上限(20000)を超えています。"},
        {"the longest value",
         "<item type=\"Normal\" id=\"a\" parent=\"TEG840\" value='" + longest + "'/>", ""},
        {"a byte longer",
         "<item type=\"Normal\" id=\"a\" parent=\"TEG840\" value=\"" + longest + "1\"/>",
         "定義体の属性値の長さが上限(65536バイト)を超えています。"},
        {"an unclosed value", "<item type=\"Normal\" value=\"" + longest + "1",
         "定義体の属性値の長さが上限(65536バイト)を超えています。"},
        {"markup in comments and CDATA", hidden, ""},
        {"too many elements", flat(1, manyElements),
         "定義体の要素数が上限(200000)を超えています。"},
    };
    for (const auto& c : cases) {
        ResetCollector();
        // Created before the load so that the message written during it is captured.
        LogCapture log;
        DefinitionRun run;
        const bool loaded = run.LoadText(Definition(report, c.items), 2);
        if (std::string(c.log).empty()) {
            EXPECT_TRUE(loaded) << c.name;
            EXPECT_EQ(TakeDetail(), "") << c.name;
        } else {
            EXPECT_FALSE(loaded) << c.name;
            // The collector gets only the general code; which bound was passed can be read from
            // the log alone.
            EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << c.name;
            EXPECT_TRUE(log.Has("FormDefinition::Load", c.log)) << c.name;
        }
    }
}

TEST_F(FormDefinitionTest, RefusesBrokenDefinitions) {
    const std::string report = "reportId=\"TEG840\" reportVR=\"1.0\" columnNum=\"224\"";
    std::string utf16{'\xFF', '\xFE'};
    // The braces build a string of two characters, the letter and a zero byte. Parentheses would
    // select the constructor taking a count and a fill character instead.
    for (char c : Definition(report, ""))
        utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string text;
        int kind;
        const char* detail;
    };
    // The unknown keyword needs kind 1, because DefinitionRun has the checks built only for that
    // kind. The two placement cases need kind 2, where the parent matters, and expect an empty
    // detail: Load returns false without recording an error.
    const Case cases[] = {
        {"lower-case type", Definition(report, "<item type=\"normal\" id=\"a\" column=\"1\"/>"), 1,
         "00000-000-HCD6000E"},
        {"empty reportId", Definition("reportId=\"\" reportVR=\"1.0\"", ""), 1,
         "00000-000-HCD6000E"},
        {"no reportVR", Definition("reportId=\"TEG840\"", ""), 1, "00000-000-HCD6000E"},
        {"not well formed", "<definition><report reportId=\"TEG840\" reportVR=\"1.0\">", 1,
         "00000-000-HCD6000E"},
        {"UTF-16 file", utf16, 1, "00000-000-HCD6000E"},
        {"empty file", "", 1, "00000-000-HCD6000E"},
        {"unknown keyword",
         Definition(report,
                    "<item type=\"Normal\" id=\"a\" column=\"1\"><valid id=\"Exist\"/></item>"),
         1, "00000-000-HCD6000E"},
        // A template item must follow its parent; nothing is recorded here.
        {"item before its parent",
         Definition(report,
                    "<item type=\"Normal\" id=\"B\" parent=\"A\"/>"
                    "<item type=\"Normal\" id=\"A\" parent=\"TEG840\"/>"),
         2, ""},
        {"item under itself", Definition(report, "<item type=\"Normal\" id=\"A\" parent=\"A\"/>"),
         2, ""},
    };
    for (const Case& c : cases) {
        ResetCollector();
        DefinitionRun run;
        EXPECT_FALSE(run.LoadText(c.text, c.kind)) << c.name;
        EXPECT_EQ(TakeDetail(), c.detail) << c.name;
    }
    ResetCollector();
    // The run's temporary folder is still empty, so the path names no file.
    DefinitionRun missing;
    EXPECT_FALSE(missing.Load(missing.dir.U16Path("none_vld.xml"), 1));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(FormDefinitionTest, LogsTheTemplateItemThatCannotBePlaced) {
    test::LogCapture log;
    DefinitionRun run;
    // No item KNA00000 comes before this one and the report's id is TEG840, so the parent cannot
    // be found. As such a failure records no error, the log entry with id and parent is what
    // identifies the item.
    EXPECT_FALSE(run.LoadText(
        Definition("reportId=\"TEG840\" reportVR=\"1.0\"",
                   "<item type=\"Normal\" id=\"KNA00010\" parent=\"KNA00000\" column=\"3\"/>"),
        2));
    const std::string content = log.Content();
    EXPECT_NE(content.find("FormDefinition::Load"), std::string::npos);
    EXPECT_NE(content.find("id=\"KNA00010\" parent=\"KNA00000\""), std::string::npos) << content;
}

TEST_F(FormDefinitionTest, WithoutColumnNumEveryRecordHasTheWrongColumnCount) {
    DefinitionRun run;
    ASSERT_TRUE(run.LoadText(Definition("reportId=\"TEG840\" reportVR=\"1.0\"", ""), 1));
    // columnCount starts at -1, so 0 shows that the load succeeded and reported no columns.
    EXPECT_EQ(run.columnCount, 0);
    // The line has 224 values against an expected 0, which fails record 1 as a whole, hence column
    // 000.
    EXPECT_FALSE(run.Read("005", {Kind005Line()}));
    EXPECT_EQ(TakeDetail(), "00001-000-HCD6029E");
}

TEST_F(FormDefinitionTest, ReadHeaderReadsOnlyTheReportElement) {
    FormDefinition definition{tovrel::test::TestErrors()};
    std::u16string vr, id;
    // ReadHeader is called directly here, so the test itself must pair Initialize and Terminate as
    // DefinitionRun does around Load.
    definition.Parser().Initialize();
    // The version comes before the id; both are u16string, so swapped arguments would still
    // compile.
    EXPECT_TRUE(definition.ReadHeader(DefPath("TEG800_1.1_vld.xml"), vr, id));
    definition.Parser().Terminate();
    EXPECT_EQ(Narrow(vr), "1.1");
    EXPECT_EQ(Narrow(id), "TEG800");

    // The report must be the first thing read below the root: an item with the same attributes
    // does not count, and a comment ahead of the root is refused although it is valid XML. An
    // empty version fails, as does a missing id.
    const std::string broken[] = {
        "<definition><item reportId=\"TEG800\" reportVR=\"1.1\"/></definition>",
        "<!-- first --><definition><report reportId=\"TEG800\" reportVR=\"1.1\"/></definition>",
        "<definition><report reportId=\"TEG800\" reportVR=\"\"/></definition>",
        "<definition><report reportVR=\"1.1\"/></definition>",
        "<definition/>",
    };
    TempDir dir;
    for (const std::string& text : broken) {
        ResetCollector();
        dir.Write("h.xml", text);
        FormDefinition other{tovrel::test::TestErrors()};
        other.Parser().Initialize();
        // vr and id still hold the values of the successful read above, so only the return value
        // and the detail are checked.
        EXPECT_FALSE(other.ReadHeader(dir.U16Path("h.xml"), vr, id)) << text;
        other.Parser().Terminate();
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << text;
    }
}

}  // namespace
}  // namespace tovrel::test
