/*
 * Writes elements from CSV records through definition trees and compares the XML text. Write does
 * the whole path: Line and ParseRecords make one record, BuildTree places the items, and the first
 * node under the report writes itself with its children. WriteNode has three outcomes: text, empty
 * text for a rejected element, and no value when the record fails. Write turns the last two into
 * an empty string, so the tests look at its ok flag as well.
 */
#include "output/ElementNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputFixture.h"
#include "TestSupport.h"

namespace tovrel::test {
namespace {

// The width of each record made by Write; columns 6 and 9 in the failing cases lie just and well
// beyond it.
constexpr int kColumns = 5;

// Columns that cells does not name are empty in the record. An empty expected text stands for a
// rejected element, not for a failure.
struct WriteCase {
    std::string name;
    std::string items;                 // below report R; the first top-level node is written
    std::map<int, std::string> cells;  // columns 2 to 5 of a kind 001 record
    std::string expected;
};

// Starts the item list of a case: Write uses the first node under the report, and items appended
// after this one can name A as their parent.
std::string Element(const std::string& attributes) {
    return "<item type=\"Normal\" id=\"A\" parent=\"R\" " + attributes + "/>";
}

// Takes the cells by value because column 1 is overwritten with the record kind, whatever the case
// gives.
std::string Write(const std::string& items, std::map<int, std::string> cells, int32_t& ok) {
    cells[1] = "001";
    auto records = ParseRecords("001", Line(kColumns, cells), kColumns);
    Tree tree = BuildTree("R", "1.0", items);
    EXPECT_EQ(tree.unplaced + tree.failed, 0);
    const std::optional<std::u16string> element =
        tree.report->Children().at(0)->WriteNode(records->View(), 0);
    // Keeps a failed record apart from a rejected element, as both return an empty string.
    ok = element ? 1 : 0;
    return element ? Narrow(*element) : std::string();
}

TEST(ElementNodeTest, WritesElementsForRecord) {
    // B shows its fixed text only when column 4 holds "2"; refcol counts from 1 in the file.
    const std::string b =
        "<item type=\"Normal\" id=\"B\" parent=\"A\" value=\"b\" refcol=\"4\" "
        "refval=\"2\"/>";
    // C disappears when column 5 is empty, so the cases below can switch B and C on and off
    // through the cells.
    const std::string c =
        "<item type=\"Normal\" id=\"C\" parent=\"A\" column=\"5\" "
        "rejectEmpty=\"1\"/>";
    // The plus is removed before the zeros: "+0012" becomes "0012", then "12". With zeroSuppress
    // alone the sign stands in front and nothing is stripped. "000" becomes empty, which
    // rejectEmpty then drops. Cell text is escaped, while a fixed value goes in as it stands, so
    // it may carry markup.
    const std::vector<WriteCase> cases = {
        {"escaped cell", Element("column=\"3\""), {{3, "x<y"}}, "<A>x&lt;y</A>"},
        {"all five escapes",
         Element("column=\"3\""),
         {{3, "a&'\">"}},
         "<A>a&amp;&apos;&quot;&gt;</A>"},
        {"code page 932 cell", Element("column=\"3\""), {{3, "山田&商店"}}, "<A>山田&amp;商店</A>"},
        {"page attribute",
         Element("column=\"3\" page=\"2\""),
         {{3, "x<y"}},
         "<A page=\"2\">x&lt;y</A>"},
        {"page text not 1 or 2 is no attribute",
         Element("column=\"3\" page=\"02\""),
         {{3, "v"}},
         "<A>v</A>"},
        {"plus and zeros",
         Element("column=\"3\" removeLeadingPlusSign=\"1\" zeroSuppress=\"1\""),
         {{3, "+0012"}},
         "<A>12</A>"},
        {"plus only",
         Element("column=\"3\" removeLeadingPlusSign=\"1\""),
         {{3, "+0012"}},
         "<A>0012</A>"},
        {"zeros after sign stay",
         Element("column=\"3\" zeroSuppress=\"1\""),
         {{3, "+0012"}},
         "<A>+0012</A>"},
        {"minus stays",
         Element("column=\"3\" removeLeadingPlusSign=\"1\" zeroSuppress=\"1\""),
         {{3, "-0012"}},
         "<A>-0012</A>"},
        {"one plus dropped",
         Element("column=\"3\" removeLeadingPlusSign=\"1\""),
         {{3, "++1"}},
         "<A>+1</A>"},
        {"zeros only rejected",
         Element("column=\"3\" zeroSuppress=\"1\" rejectEmpty=\"1\""),
         {{3, "000"}},
         ""},
        {"zeros only kept empty",
         Element("column=\"3\" zeroSuppress=\"1\""),
         {{3, "000"}},
         "<A></A>"},
        {"fixed value matches",
         Element("value=\"1\" refcol=\"4\" refval=\"2\""),
         {{4, "2"}},
         "<A>1</A>"},
        {"fixed value differs",
         Element("value=\"1\" refcol=\"4\" refval=\"2\""),
         {{4, "3"}},
         "<A></A>"},
        {"fixed value differs rejected",
         Element("value=\"1\" refcol=\"4\" refval=\"2\" rejectEmpty=\"1\""),
         {{4, "3"}},
         ""},
        {"fixed value not escaped",
         Element("value=\"&lt;b/&gt;\" refcol=\"4\" refval=\"2\""),
         {{4, "2"}},
         "<A><b/></A>"},
        {"refcol defaults to column 1", Element("value=\"k\" refval=\"001\""), {}, "<A>k</A>"},
        {"structure only", Element("") + b + c, {{4, "2"}}, "<A><B>b</B></A>"},
        {"value before children",
         Element("value=\"v\" refcol=\"4\" refval=\"2\"") + b + c,
         {{4, "2"}, {5, "c"}},
         "<A>v<B>b</B><C>c</C></A>"},
        {"empty structure rejected", Element("rejectEmpty=\"1\"") + c, {}, ""},
        {"empty structure kept", Element("") + c, {}, "<A></A>"},
    };
    for (const WriteCase& w : cases) {
        ResetCollector();
        int32_t ok = 0;
        EXPECT_EQ(Write(w.items, w.cells, ok), w.expected) << w.name;
        // Leaving out an element is a success, so the rejected cases must report ok as well.
        EXPECT_EQ(ok, 1) << w.name;
        EXPECT_EQ(TakeDetail(), "") << w.name;
    }
}

// A column the record does not have fails the whole element, even below the written node: B is
// fine, but C asks for column 6 of 5, so nothing is returned, not even the part before it.
TEST(ElementNodeTest, CellOutsideRecordFailsTheRecordAsUnexpected) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"column", Element("column=\"9\"")},
        {"reference column", Element("value=\"1\" refcol=\"9\" refval=\"2\"")},
        {"in a later child", Element("") +
                                 "<item type=\"Normal\" id=\"B\" parent=\"A\" column=\"3\"/>"
                                 "<item type=\"Normal\" id=\"C\" parent=\"A\" column=\"6\"/>"
                                 "<item type=\"Normal\" id=\"D\" parent=\"A\" column=\"3\"/>"},
    };
    for (const auto& [name, items] : cases) {
        ResetCollector();
        // Starts at 1 so that the expected 0 can only come from Write.
        int32_t ok = 1;
        EXPECT_EQ(Write(items, {{3, "v"}}, ok), "") << name;
        EXPECT_EQ(ok, 0) << name;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << name;
    }
}

TEST(ElementNodeTest, NoRecordsIsUnexpected) {
    ResetCollector();
    ElementNode node{tovrel::test::TestErrors()};
    // A missing record gives no value at all, not an empty element text.
    EXPECT_FALSE(node.WriteNode(nullptr, 0));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_FALSE(node.MakeNodeValue(nullptr, 0));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// One tree serves all rows, so no text of an earlier row may remain. Row 1 has an empty column 2:
// B is rejected, but A has no rejectEmpty and stays as "<A></A>".
TEST(ElementNodeTest, WritesEveryRecordWithTheSameTree) {
    auto records = ParseRecords("001", "001,a\r\n001,\r\n001,c&d\r\n", 2);
    Tree tree = BuildTree("R", "1.0",
                          "<item type=\"Normal\" id=\"A\" parent=\"R\"/>"
                          "<item type=\"Normal\" id=\"B\" parent=\"A\" column=\"2\" "
                          "rejectEmpty=\"1\"/>");
    const std::vector<std::string> expected = {"<A><B>a</B></A>", "<A></A>",
                                               "<A><B>c&amp;d</B></A>"};
    for (int32_t row = 0; row < 3; ++row) {
        const std::optional<std::u16string> element =
            tree.report->Children()[0]->WriteNode(records->View(), row);
        // The optional is dereferenced next, which needs a value.
        ASSERT_TRUE(element);
        EXPECT_EQ(Narrow(*element), expected[row]);
    }
}

}  // namespace
}  // namespace tovrel::test
