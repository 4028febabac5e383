/*
 * Feeds small XML snippets to DefinitionNode and checks which attributes it reads, where it places
 * nodes and what a record check returns. BuildTree wraps the items in a report and attaches each
 * node, through AddToValidationTree with NodeChecks::kBuilt and through PlaceInTemplate otherwise;
 * the tests then walk the result with Child. Refused nodes show up in the counters tree.failed and
 * tree.unplaced, and error texts come from a collector the tests share, which is why
 * ResetCollector precedes code whose TakeDetail text is compared. Placement is also compared with
 * a plain search of the whole tree and timed against a flat tree.
 */
#include "output/DefinitionNode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "OutputFixture.h"
#include "TestSupport.h"
#include "common/ErrorTable.h"
#include "xml/DomCursor.h"
#include "xml/NestingLimit.h"

namespace tovrel::test {
namespace {

// at() throws on a missing child, so a wrong tree fails the test instead of reading past the end.
// The parent owns the child; the reference holds only while the tree lives.
const DefinitionNode& Child(const DefinitionNode& node, size_t i) {
    return *node.Children().at(i);
}

// The parent is fixed to R, the report id these tests give BuildTree, so each item lands directly
// under the report. The attributes go in as raw XML text.
std::string Item(const std::string& id, const std::string& attributes) {
    return "<item type=\"Normal\" id=\"" + id + "\" parent=\"R\" " + attributes + "/>";
}

TEST(DefinitionNodeTest, ReadsNumbersAsLeadingDigitsWithOptionalMinus) {
    // Reading stops at the first character that is no digit: "-0012x" takes the minus and 0012 and
    // gives -12. "+5" and " 5" start with neither digit nor minus and give 0. Numbers beyond
    // int32_t are clamped to its nearest end, not wrapped.
    const std::vector<std::pair<std::u16string, int32_t>> cases = {{u"7", 7},
                                                                   {u"7x", 7},
                                                                   {u"-3", -3},
                                                                   {u"-0012x", -12},
                                                                   {u"", 0},
                                                                   {u"abc", 0},
                                                                   {u"+5", 0},
                                                                   {u" 5", 0},
                                                                   {u"-", 0},
                                                                   {u"0", 0},
                                                                   {u"2147483647", INT_MAX},
                                                                   {u"99999999999", INT_MAX},
                                                                   {u"-99999999999", INT_MIN}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DefinitionNode::ReadNumber(text), expected) << Narrow(text);
    }
}

TEST(DefinitionNodeTest, ColumnIsZeroBasedOnlyAboveZero) {
    // The file counts columns from 1, the node from 0: "7" becomes 6. Zero, negative, unreadable
    // and absent numbers all become -1, which stays distinct from index 0, the first column.
    const std::vector<std::pair<std::string, int32_t>> cases = {{"column=\"0\"", -1},
                                                                {"column=\"\"", -1},
                                                                {"column=\"-3\"", -1},
                                                                {"column=\"abc\"", -1},
                                                                {"column=\"7\"", 6},
                                                                {"column=\"7x\"", 6},
                                                                {"", -1}};
    std::string items;
    for (size_t i = 0; i < cases.size(); ++i)
        items += Item("N" + std::to_string(i), cases[i].first);
    // Column is read alike for template and validation nodes, so the same table must hold in both
    // modes.
    for (NodeChecks checks : {NodeChecks::kLeftOut, NodeChecks::kBuilt}) {
        Tree tree = BuildTree("R", "1.0", items, checks);
        // Stops the test before Child(i) is paired with cases[i]; the pairing relies on one child
        // per item, in item order.
        ASSERT_EQ(tree.report->Children().size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(Child(*tree.report, i).Column(), cases[i].second) << cases[i].first;
        }
    }
}

// The three switches are on only for the exact text "1"; "true", "01" and "yes" leave them off.
// PageFlag needs exactly "1" or "2", yet Page keeps whatever was written, such as "02".
TEST(DefinitionNodeTest, TemplateAttributesAreReadExactly) {
    struct Case {
        std::string attributes;
        bool plus, zero, reject, pageFlag;
        // Zero-based like the column, but with 0 as its floor: "4" gives 3, while "0", "-2" and an
        // absent refcol give 0, the first column.
        int32_t refcol;
        std::string page, refval, value;
    };
    const std::vector<Case> cases = {
        {"page=\"2\"", false, false, false, true, 0, "2", "", ""},
        {"page=\"1\"", false, false, false, true, 0, "1", "", ""},
        {"page=\"02\"", false, false, false, false, 0, "02", "", ""},
        {"page=\" 1\"", false, false, false, false, 0, " 1", "", ""},
        {"page=\"3\"", false, false, false, false, 0, "3", "", ""},
        {"removeLeadingPlusSign=\"1\" zeroSuppress=\"1\" rejectEmpty=\"1\"", true, true, true,
         false, 0, "", "", ""},
        {"removeLeadingPlusSign=\"true\" zeroSuppress=\"01\" rejectEmpty=\"yes\"", false, false,
         false, false, 0, "", "", ""},
        {"refcol=\"4\" refval=\"2\" value=\"v\"", false, false, false, false, 3, "", "2", "v"},
        {"refcol=\"0\"", false, false, false, false, 0, "", "", ""},
        {"refcol=\"-2\"", false, false, false, false, 0, "", "", ""},
    };
    std::string items;
    for (size_t i = 0; i < cases.size(); ++i)
        items += Item("N" + std::to_string(i), cases[i].attributes);
    Tree tree = BuildTree("R", "1.0", items);
    ASSERT_EQ(tree.report->Children().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& node = Child(*tree.report, i);
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_EQ(node.RemoveLeadingPlusSign(), cases[i].plus);
        EXPECT_EQ(node.ZeroSuppress(), cases[i].zero);
        EXPECT_EQ(node.RejectEmpty(), cases[i].reject);
        EXPECT_EQ(node.PageFlag(), cases[i].pageFlag);
        EXPECT_EQ(node.RefCol(), cases[i].refcol);
        EXPECT_EQ(Narrow(node.Page()), cases[i].page);
        EXPECT_EQ(Narrow(node.RefVal()), cases[i].refval);
        EXPECT_EQ(Narrow(node.Value()), cases[i].value);
        EXPECT_EQ(Narrow(node.Parent()), "R");
        // Template nodes are built with their checks left out, so there is no validator to own.
        EXPECT_EQ(node.Validator(), nullptr);
    }
}

// With checks built, only column and value of these attributes are taken over. The others are
// given values that would show if they were read: refcol "3" would give 2, and page "1" would set
// the flag.
TEST(DefinitionNodeTest, ValidationFileIgnoresTemplateAttributes) {
    Tree tree = BuildTree("R", "1.0",
                          Item("A",
                               "column=\"2\" value=\"v\" rejectEmpty=\"1\" page=\"1\" "
                               "refcol=\"3\" refval=\"x\" zeroSuppress=\"1\" "
                               "removeLeadingPlusSign=\"1\""),
                          NodeChecks::kBuilt);
    ASSERT_EQ(tree.report->Children().size(), 1u);
    const auto& node = Child(*tree.report, 0);
    EXPECT_EQ(node.Column(), 1);
    EXPECT_EQ(Narrow(node.Value()), "v");
    EXPECT_FALSE(node.RejectEmpty());
    EXPECT_FALSE(node.PageFlag());
    EXPECT_TRUE(node.Page().empty());
    EXPECT_EQ(node.RefCol(), 0);
    EXPECT_TRUE(node.RefVal().empty());
    EXPECT_FALSE(node.ZeroSuppress());
    EXPECT_FALSE(node.RemoveLeadingPlusSign());
    // No child nodes: no validator, and the node always passes.
    EXPECT_EQ(node.Validator(), nullptr);
    // Column 2 of this row is empty and is the column the node points at, so the result 0 shows
    // that rejectEmpty plays no part in checking a record.
    auto records = ParseRecords("001", "001,\r\n", 2);
    EXPECT_EQ(tree.report->CheckRecord(records.get(), 0), 0);
}

TEST(DefinitionNodeTest, ValidationItemWithChecksGetsItsValidator) {
    ResetCollector();
    // Parsed before the tree because BuildTree hands the records to each node it creates. Being
    // declared first, they are also destroyed after the tree.
    auto records = ParseRecords("001", "001,\r\n001,x\r\n", 2);
    Tree tree = BuildTree("R", "1.0",
                          "<item type=\"Normal\" id=\"A\" column=\"2\">"
                          "<valid id=\"exist\" messageId=\"HCD6034E\"/></item>",
                          NodeChecks::kBuilt, records.get());
    ASSERT_EQ(tree.report->Children().size(), 1u);
    ASSERT_NE(Child(*tree.report, 0).Validator(), nullptr);
    EXPECT_EQ(Child(*tree.report, 0).Validator()->ItemCount(), 1u);
    // Row 0 has an empty column 2 and fails "exist" with the message number named in messageId;
    // row 1 holds "x" and passes.
    EXPECT_EQ(tree.report->CheckRecord(records.get(), 0), HCD6034E);
    EXPECT_EQ(tree.report->CheckRecord(records.get(), 1), 0);
    // Row index 0 is reported as record 1 and the column as 2, both counted from 1. The passing
    // row adds nothing.
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6034E");
}

TEST(DefinitionNodeTest, RefusesOtherTypesAndMissingCursor) {
    // The type must equal "Normal" to the letter: other case, empty text and a trailing blank are
    // refused. BuildTree counts the refused item in failed and leaves it out of the tree.
    for (const std::string type : {"normal", "", "Normal "}) {
        ResetCollector();
        Tree tree = BuildTree("R", "1.0", "<item type=\"" + type + "\" id=\"A\" parent=\"R\"/>");
        EXPECT_EQ(tree.failed, 1) << type;
        EXPECT_TRUE(tree.report->Children().empty());
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
    ResetCollector();
    // Without a cursor there is nothing to read: CreateNode gives null and Initialize gives false,
    // both with the unexpected error at record 0, column 0.
    EXPECT_EQ(DefinitionNode::CreateNode(nullptr, nullptr, NodeChecks::kLeftOut,
                                         tovrel::test::TestErrors()),
              nullptr);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    DefinitionNode node{tovrel::test::TestErrors()};
    EXPECT_FALSE(node.Initialize(nullptr, nullptr, NodeChecks::kLeftOut));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// Each item names a parent that stands before it, so one pass places them all. B and C keep their
// file order under A, and D goes one level further down.
TEST(DefinitionNodeTest, PlacesTemplateNodesUnderTheirParent) {
    Tree tree = BuildTree("R", "1.0",
                          "<item type=\"Normal\" id=\"A\" parent=\"R\"/>"
                          "<item type=\"Normal\" id=\"B\" parent=\"A\"/>"
                          "<item type=\"Normal\" id=\"C\" parent=\"A\"/>"
                          "<item type=\"Normal\" id=\"D\" parent=\"C\"/>");
    EXPECT_EQ(tree.unplaced, 0);
    ASSERT_EQ(tree.report->Children().size(), 1u);
    const auto& a = Child(*tree.report, 0);
    ASSERT_EQ(a.Children().size(), 2u);
    EXPECT_EQ(Narrow(Child(a, 0).Id()), "B");
    EXPECT_EQ(Narrow(Child(a, 1).Id()), "C");
    ASSERT_EQ(Child(a, 1).Children().size(), 1u);
    EXPECT_EQ(Narrow(Child(Child(a, 1), 0).Id()), "D");
    EXPECT_TRUE(Child(a, 0).Children().empty());
}

// Two nodes carry the id X, one under A and a later one under B. Y names X and must go to the
// later one, leaving the X under A without children.
TEST(DefinitionNodeTest, SharedIdPlacesUnderTheNewestCandidate) {
    Tree tree = BuildTree("R", "1.0",
                          "<item type=\"Normal\" id=\"A\" parent=\"R\"/>"
                          "<item type=\"Normal\" id=\"X\" parent=\"A\"/>"
                          "<item type=\"Normal\" id=\"B\" parent=\"R\"/>"
                          "<item type=\"Normal\" id=\"X\" parent=\"B\"/>"
                          "<item type=\"Normal\" id=\"Y\" parent=\"X\"/>");
    EXPECT_EQ(tree.unplaced, 0);
    const auto& a = Child(*tree.report, 0);
    const auto& b = Child(*tree.report, 1);
    EXPECT_TRUE(Child(a, 0).Children().empty());
    ASSERT_EQ(Child(b, 0).Children().size(), 1u);
    EXPECT_EQ(Narrow(Child(Child(b, 0), 0).Id()), "Y");
}

TEST(DefinitionNodeTest, NodeWithoutPlacedParentIsNotPlaced) {
    Tree tree = BuildTree("R", "1.0",
                          "<item type=\"Normal\" id=\"S\" parent=\"S\"/>"
                          "<item type=\"Normal\" id=\"E\" parent=\"F\"/>"
                          "<item type=\"Normal\" id=\"F\" parent=\"R\"/>");
    // S names itself but is not in the tree while its parent is looked up, and E names F, which
    // only follows. Refused items are not tried again once F is placed, so two stay out.
    EXPECT_EQ(tree.unplaced, 2);
    ASSERT_EQ(tree.report->Children().size(), 1u);
    EXPECT_EQ(Narrow(Child(*tree.report, 0).Id()), "F");
}

// Items c1 under the report R, c2 under c1, ... cN.
std::string Chain(int length) {
    // Parents come before their children, since an item can only be placed under a node already in
    // the tree.
    std::string items;
    for (int i = 1; i <= length; ++i)
        items += "<item type=\"Normal\" id=\"c" + std::to_string(i) + "\" parent=\"" +
                 (i == 1 ? std::string("R") : "c" + std::to_string(i - 1)) + "\"/>";
    return items;
}

// The report is level 0 and does not count: 256 nested items fit, and the 257th is refused while
// the 256 above it stay.
TEST(DefinitionNodeTest, TemplateTreeIsNoDeeperThanTheNestingLimit) {
    ResetCollector();
    Tree atLimit = BuildTree("R", "1.0", Chain(kMaxNesting));
    EXPECT_EQ(atLimit.unplaced, 0);
    EXPECT_EQ(TakeDetail(), "");
    const DefinitionNode* deepest = atLimit.report.get();
    // Takes one step down for each allowed level, from the report to the last item of the chain.
    // The literal "c256" below also pins the value of kMaxNesting.
    for (int level = 1; level <= kMaxNesting; ++level)
        deepest = &Child(*deepest, 0);
    EXPECT_EQ(Narrow(deepest->Id()), "c256");

    // Set up before the second build so that the message of the refused item is captured.
    LogCapture log;
    Tree over = BuildTree("R", "1.0", Chain(kMaxNesting + 1));
    EXPECT_EQ(over.unplaced, 1);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_TRUE(log.Has("DefinitionNode::PlaceInTemplate",
                        "テンプレート定義の階層が256を超えています。id=\"c257\" parent=\"c256\""));
}

// The placement rule spelt out as a search of the whole tree: the report
// itself, else depth first with the newest child first.
struct Placed {
    std::string id;
    std::string item;  // the item's value, naming it in the tree's picture
    // In order of placement, so the last element is the newest child.
    std::vector<std::unique_ptr<Placed>> children;
};

// Tests the node itself before its children and takes the children from newest to oldest, so the
// first match is the parent the rule asks for. Returns null when no node has the id, which the
// caller counts as unplaced.
Placed* SearchParent(Placed& node, const std::string& parent) {
    if (node.id == parent)
        return &node;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if (Placed* found = SearchParent(**it, parent))
            return found;
    return nullptr;
}

// Writes each node as its item followed by its children in brackets: items 3 and 5 under item 0
// give "(0(3()5()))", with an empty name for the report. As the items are numbered uniquely, equal
// pictures mean equal shape and order.
std::string Picture(const Placed& node) {
    std::string text = node.item + "(";
    for (const auto& child : node.children)
        text += Picture(*child);
    return text + ")";
}

// Must produce the same format as the overload above, since the two texts are compared directly.
std::string Picture(const DefinitionNode& node) {
    std::string text = Narrow(node.Value()) + "(";
    for (const auto& child : node.Children())
        text += Picture(*child);
    return text + ")";
}

// Random trees of few ids shared by many items, each placed as the search
// places it: the same tree and the same items refused.
TEST(DefinitionNodeTest, SharedIdsPlaceAsTheSearchOfTheWholeTreeWould) {
    // A fixed seed makes every run build the same 200 trees, so a failure can be repeated.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat after a short cycle.
        // The result lies between 0 and range - 1.
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 200; ++round) {
        Placed expected{"R", "", {}};
        int unplaced = 0;
        std::string items;
        // Between 2 and 7 ids for 60 items, so ids are shared in every round. Sixty items also
        // cannot reach the nesting limit, which would refuse items the search accepts.
        const unsigned ids = 2 + next(6);
        for (int i = 0; i < 60; ++i) {
            const std::string id = "n" + std::to_string(next(ids));
            // One draw in five picks the report. The others reach one id further than the items
            // do: with 3 ids, "n3" can be named as parent but never exists, which forces refusals.
            const std::string parent = next(5) == 0 ? "R" : "n" + std::to_string(next(ids + 1));
            items += "<item type=\"Normal\" id=\"" + id + "\" parent=\"" + parent + "\" value=\"" +
                     std::to_string(i) + "\"/>";
            // Searched before the item itself is added, so an item naming its own id finds only an
            // earlier node with that id.
            Placed* found = SearchParent(expected, parent);
            if (found == nullptr) {
                ++unplaced;
                continue;
            }
            found->children.push_back(std::make_unique<Placed>(Placed{id, std::to_string(i), {}}));
        }
        const Tree tree = BuildTree("R", "1.0", items);
        EXPECT_EQ(tree.unplaced, unplaced) << items;
        // Equal counts alone could hide an item placed under the wrong node of the same id; the
        // pictures tell such nodes apart by their values.
        EXPECT_EQ(Picture(*tree.report), Picture(expected)) << items;
    }
}

// Uses the steady clock, which changes of the system time do not move. The span covers parsing and
// placing, and also releasing the tree that was held before.
double SecondsToBuild(const std::string& items, Tree& tree) {
    const auto start = std::chrono::steady_clock::now();
    tree = BuildTree("R", "1.0", items);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Many siblings, then as many items under the oldest of them: a search from
// the report for every item made this take ten times as long as the same
// number of items placed flat under the report, which reading dominates.
TEST(DefinitionNodeTest, PlacementCostsNoSearchOfTheTree) {
    constexpr int kSiblings = 25000;
    std::string flat;
    std::string adverse;
    for (int i = 0; i < kSiblings; ++i)
        adverse += "<item type=\"Normal\" id=\"s" + std::to_string(i) + "\" parent=\"R\"/>";
    // Both documents share their first 25000 items and have the same number in total, so they
    // differ only in the parent of the second half.
    flat = adverse;
    for (int i = 0; i < kSiblings; ++i) {
        // s0 is the oldest sibling, which a newest-first search reaches last: 25000 items passing
        // 25000 siblings each would be about 625 million steps.
        adverse += "<item type=\"Normal\" id=\"u" + std::to_string(i) + "\" parent=\"s0\"/>";
        flat += "<item type=\"Normal\" id=\"u" + std::to_string(i) + "\" parent=\"R\"/>";
    }
    Tree tree;
    const double flatSeconds = SecondsToBuild(flat, tree);
    EXPECT_EQ(tree.unplaced, 0);
    const double adverseSeconds = SecondsToBuild(adverse, tree);
    EXPECT_EQ(tree.unplaced, 0);
    ASSERT_EQ(tree.report->Children().size(), static_cast<size_t>(kSiblings));
    EXPECT_EQ(tree.report->Children()[0]->Children().size(), static_cast<size_t>(kSiblings));
    // Measured against the flat build, so the bound follows the speed of the machine; 0.2 seconds
    // absorb noise in short runs. A flat time of 0.5 seconds allows 1.7.
    EXPECT_LT(adverseSeconds, 3 * flatSeconds + 0.2);
}

TEST(DefinitionNodeTest, PlacingNoNodeIsUnexpected) {
    ResetCollector();
    DefinitionNode root{tovrel::test::TestErrors()};
    EXPECT_FALSE(root.AddToValidationTree(nullptr));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    // A named pointer, because PlaceInTemplate is called without giving up the caller's variable,
    // unlike AddToValidationTree.
    std::unique_ptr<DefinitionNode> none;
    EXPECT_FALSE(root.PlaceInTemplate(none));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// A column node whose checks give a fixed result.
class FixedResultNode : public DefinitionNode {
public:
    // Keeps a reference to the caller's counter, which must outlive the node.
    FixedResultNode(int32_t result, int& calls)
        : DefinitionNode(tovrel::test::TestErrors()),
          result_(static_cast<MessageNo>(result)),
          calls_(calls) {}
    // Touches neither argument, which lets the test pass a null source.
    MessageNo CheckRecord(const CsvSource*, int32_t) override {
        ++calls_;
        return result_;
    }

private:
    MessageNo result_;
    // Shared by all nodes of one case, so it gives the total number of nodes asked.
    int& calls_;
};

TEST(DefinitionNodeTest, CheckRecordGivesLastFailureAndStopsAtUnexpected) {
    struct Case {
        std::vector<int32_t> results;
        int32_t expected;
        int calls;
    };
    // In the first case all four nodes are asked and the later failure, HCD6037E, is returned. In
    // the second, HCD6000E ends the check after two calls, so HCD6051E is never reached. No
    // children means 0.
    const std::vector<Case> cases = {{{0, HCD6051E, 0, HCD6037E}, HCD6037E, 4},
                                     {{0, HCD6000E, HCD6051E, 0}, HCD6000E, 2},
                                     {{0, 0}, 0, 2},
                                     {{}, 0, 0}};
    for (const Case& c : cases) {
        // Declared before root, so the counter is still there when the nodes are destroyed.
        int calls = 0;
        DefinitionNode root{tovrel::test::TestErrors()};
        for (int32_t r : c.results) {
            ASSERT_TRUE(root.AddToValidationTree(std::make_unique<FixedResultNode>(r, calls)));
        }
        EXPECT_EQ(root.CheckRecord(nullptr, 0), c.expected);
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
}  // namespace tovrel::test
