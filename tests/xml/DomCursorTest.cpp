/*
 * Drives DomCursor through parsing, walking, failure and its life cycle, and then with documents
 * built to make a parser read other files or use up memory. The fixture gives each test a cleared
 * error collector and an initialized cursor; a test parses bytes, moves the cursor and reads names
 * and attributes, and TakeDetail() shows which error was collected. The life-cycle tests build
 * their own cursors, because the order of Initialize(), Parse() and Terminate() is what they
 * check.
 */
#include "xml/DomCursor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AllocationFaults.h"
#include "TestSupport.h"
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "xml/XercesSecurity.h"

namespace tovrel {
namespace {

using test::LogCapture;
using test::Narrow;
using test::ResetCollector;
using test::TakeDetail;
using test::TempDir;
using test::ToSjis;

// The highest resident size the process has reached so far, in kB on Linux. It never falls, so
// only the difference between two calls says something about the work between them.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class DomCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        ASSERT_TRUE(dom_.Initialize());
    }
    void TearDown() override { dom_.Terminate(); }

    bool Parse(const std::string& utf8) { return dom_.Parse(utf8.c_str(), u"Tovrel", u"UTF-8"); }

    DomCursor dom_{tovrel::test::TestErrors()};
};

constexpr const char* kDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<definition>
  <report reportId="TEG840" reportVR="1.0" columnNum="224" empty="">
    <!-- the kind column -->
    <item type="Normal" id="kind" column="1">
      <valid id="exist" messageId="HCD6034E"/>
    </item>
    text between items
    <item type="Normal" id="名前" column="6"/>
  </report>
  <report reportId="second"/>
</definition>
)";

TEST_F(DomCursorTest, WalksTheTreeThroughElementsOnly) {
    ASSERT_TRUE(Parse(kDefinition));
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "definition");
    ASSERT_TRUE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "report");
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"reportId")), "TEG840");
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"columnNum")), "224");
    EXPECT_TRUE(dom_.HasChildNodes());

    ASSERT_TRUE(dom_.MoveToFirstChild());  // skips white space and the comment
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"id")), "kind");
    ASSERT_TRUE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "valid");
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"messageId")), "HCD6034E");
    EXPECT_FALSE(dom_.HasChildNodes());
    // A move that finds no target returns false and leaves the cursor where it was, as the name
    // read below shows.
    EXPECT_FALSE(dom_.MoveToFirstChild());
    EXPECT_FALSE(dom_.MoveToNextSibling());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "valid");
    ASSERT_TRUE(dom_.MoveToParent());

    ASSERT_TRUE(dom_.MoveToNextSibling());  // skips the text
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"id")), "名前");
    EXPECT_FALSE(dom_.MoveToNextSibling());
    ASSERT_TRUE(dom_.MoveToParent());
    ASSERT_TRUE(dom_.MoveToNextSibling());
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"reportId")), "second");

    // Up past the root: the document node has no parent.
    ASSERT_TRUE(dom_.MoveToParent());
    ASSERT_TRUE(dom_.MoveToParent());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "#document");
    EXPECT_FALSE(dom_.MoveToParent());
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(DomCursorTest, AbsentAndEmptyAttributesAreBothEmpty) {
    ASSERT_TRUE(Parse(kDefinition));
    ASSERT_TRUE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"empty")), "");
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"missing")), "");
}

TEST_F(DomCursorTest, ElementWithOnlyTextAndCommentsHasNoChildElement) {
    ASSERT_TRUE(Parse("<root><leaf>text<!-- c --></leaf></root>"));
    ASSERT_TRUE(dom_.MoveToFirstChild());
    // Counts text and comments as well, so true does not promise that MoveToFirstChild() succeeds.
    EXPECT_TRUE(dom_.HasChildNodes());
    EXPECT_FALSE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "leaf");
}

// After a parse the cursor stands on the document's first child, which need not be the root
// element. With a leading comment it starts there, and a caller has to step to the next sibling to
// reach the root.
TEST_F(DomCursorTest, CommentBeforeTheRootBecomesTheCursor) {
    ASSERT_TRUE(Parse("<!-- first --><definition><report/></definition>"));
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "#comment");
    EXPECT_FALSE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"x")), "");  // not an element
}

TEST_F(DomCursorTest, NoGrammarIsNeededAlthoughValidationIsAlways) {
    ASSERT_TRUE(Parse("<undeclared a='1'><child/></undeclared>"));
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "undeclared");
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(DomCursorTest, GivenEncodingOverridesTheDeclaration) {
    // The bytes are UTF-8 although the declaration says Shift_JIS; the value comes out right only
    // if the encoding given to Parse() wins.
    ASSERT_TRUE(Parse("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r v=\"日本語\"/>"));
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"v")), "日本語");
}

TEST_F(DomCursorTest, OnlyTheBytesBeforeTheNulAreParsed) {
    // The length 12 takes in the 4 bytes of the element, the NUL and the 7 bytes after it; without
    // it the string constructor itself would stop at the NUL.
    const std::string bytes("<r/>\0garbage", 12);
    EXPECT_TRUE(dom_.Parse(bytes.c_str(), u"Tovrel", u"UTF-8"));
}

TEST_F(DomCursorTest, InternalEntityContentIsSeenAsOrdinaryChildren) {
    ASSERT_TRUE(Parse("<!DOCTYPE r [<!ENTITY e '<item id=\"x\"/>'>]><r>&e;</r>"));
    ASSERT_TRUE(dom_.MoveToNextSibling());  // from the document type to the root
    ASSERT_TRUE(dom_.MoveToFirstChild());
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "item");
    EXPECT_EQ(Narrow(dom_.GetAttribute(u"id")), "x");
}

TEST_F(DomCursorTest, MalformedFileLeavesOnlyTheUnexpectedErrorAndLogsThePosition) {
    LogCapture log;
    // An error collected before the parse must be gone afterwards: the failed parse leaves its own
    // entry alone in the collector.
    tovrel::test::TestErrors().AddError(HCD6034E, 3, 4);
    EXPECT_FALSE(Parse("<definition>\n  <report>\n</definition>"));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    const std::string bytes = log.Content();
    EXPECT_NE(
        bytes.find("DomCursor::Parse--\n" + ToSjis("想定しないエラーが発生しました。") + "\n"),
        std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(ToSjis(" (行番号: 3, 列番号: 3)") + "\n[File:"), std::string::npos)
        << bytes;
}

TEST_F(DomCursorTest, StaysUsableAfterAFailedParse) {
    ASSERT_TRUE(Parse("<first/>"));
    EXPECT_FALSE(Parse("<broken"));
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "first");  // the last good document stays
    ResetCollector();
    ASSERT_TRUE(Parse("<second><c/></second>"));
    EXPECT_EQ(Narrow(dom_.GetNodeName()), "second");
    EXPECT_TRUE(dom_.MoveToFirstChild());
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(DomCursorTest, EmptyInputFails) {
    EXPECT_FALSE(Parse(""));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(DomCursorLifeCycleTest, CursorWithoutDocumentAnswersNothing) {
    DomCursor dom{tovrel::test::TestErrors()};
    EXPECT_FALSE(dom.MoveToFirstChild());
    EXPECT_FALSE(dom.MoveToNextSibling());
    EXPECT_FALSE(dom.MoveToParent());
    EXPECT_EQ(Narrow(dom.GetNodeName()), "");
    EXPECT_EQ(Narrow(dom.GetAttribute(u"a")), "");
    EXPECT_FALSE(dom.HasChildNodes());
}

TEST(DomCursorLifeCycleTest, ParseWithoutParserOrWithNullArgumentIsUnexpected) {
    struct Case {
        bool initialize;
        const char* bytes;
        const char16_t* systemId;
        const char16_t* encoding;
    };
    // Each row breaks one precondition and keeps the others: the first has no parser, the rest
    // pass one null argument.
    const Case cases[] = {
        {false, "<r/>", u"Tovrel", u"UTF-8"},
        {true, nullptr, u"Tovrel", u"UTF-8"},
        {true, "<r/>", nullptr, u"UTF-8"},
        {true, "<r/>", u"Tovrel", nullptr},
    };
    for (const Case& c : cases) {
        ResetCollector();
        DomCursor dom{tovrel::test::TestErrors()};
        if (c.initialize) {
            ASSERT_TRUE(dom.Initialize());
        }
        EXPECT_FALSE(dom.Parse(c.bytes, c.systemId, c.encoding));
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

// Asks at compile time whether a Parse() for UTF-16 text exists. It has to be a template: a call
// that depends on Parser turns into false when it does not compile, while the same call written
// for DomCursor directly would stop the build.
template <class Parser>
concept ParsesText = requires(Parser& parser) {
    parser.Parse(u"<r/>", u"Tovrel", u"UTF-16");
};

// A definition file is bytes: the cursor has no way to parse UTF-16 text.
TEST(DomCursorLifeCycleTest, TextOverloadIsRefusedWithoutError) {
    EXPECT_FALSE(ParsesText<DomCursor>);
}

TEST(DomCursorLifeCycleTest, InitializeTwiceAndTerminateAgainAreSafe) {
    ResetCollector();
    DomCursor dom{tovrel::test::TestErrors()};
    ASSERT_TRUE(dom.Initialize());
    ASSERT_TRUE(dom.Initialize());
    ASSERT_TRUE(dom.Parse("<r/>", u"Tovrel", u"UTF-8"));
    // Terminate() drops the document as well as the parser. The Parse() after it fails and
    // collects an error, which is why the collector is cleared before the cursor is initialized
    // again.
    dom.Terminate();
    dom.Terminate();
    EXPECT_EQ(Narrow(dom.GetNodeName()), "");
    EXPECT_FALSE(dom.Parse("<r/>", u"Tovrel", u"UTF-8"));
    ResetCollector();
    ASSERT_TRUE(dom.Initialize());
    EXPECT_TRUE(dom.Parse("<r/>", u"Tovrel", u"UTF-8"));
    // The destructor ends the last use of the library.
}

// The library's first initialisation counts the use before it makes its
// state, and panics (by default: ends the process) when it cannot make a
// part of it. After a failed allocation on the way, the process goes on and
// every later use fails with the unexpected error instead of running on the
// half-made state. Each failing allocation in a process of its own: the
// library stays unusable there.
TEST(DomCursorLifeCycleTest, AFailedFirstInitialisationFailsEveryLaterUse) {
    // A first run that succeeds counts the allocations of Initialize(). The block ends the
    // counting cursor's life before the loop, so that its use of the library is over when the
    // child processes start theirs.
    uint64_t count = 0;
    {
        DomCursor counted{tovrel::test::TestErrors()};
        test::ScopedAllocationFault counting(0);
        ASSERT_TRUE(counted.Initialize());
        count = test::AllocationFaults::Count();
    }
    ASSERT_GT(count, 0u);
    // A process for each step: evenly spread, so that the walk stays short.
    constexpr uint64_t kMaxSteps = 500;
    // Rounds up, so that at most kMaxSteps processes run: 1200 allocations give (1200 + 499) / 500
    // = 3, hence n = 1, 4 and so on to 1198, which is 400 processes. Up to 500 allocations the
    // stride is 1 and each one is tried.
    const uint64_t stride = (count + kMaxSteps - 1) / kMaxSteps;
    for (uint64_t n = 1; n <= count; n += stride) {
        SCOPED_TRACE("failing allocation " + std::to_string(n) + " of " + std::to_string(count));
        // The child succeeds in two ways: the later cursor works fully, or it fails with the
        // unexpected error. The inner block destroys the faulty cursor and the fault before the
        // later one is made, and std::_Exit() leaves without running static destructors or exit
        // handlers on a library that may be half made.
        EXPECT_EXIT(
            {
                {
                    DomCursor faulty{tovrel::test::TestErrors()};
                    test::ScopedAllocationFault fault(n);
                    faulty.Initialize();
                }
                ResetCollector();
                DomCursor later{tovrel::test::TestErrors()};
                const bool usable = later.Initialize() &&
                                    later.Parse("<r/>", u"Tovrel", u"UTF-8") &&
                                    Narrow(later.GetNodeName()) == "r";
                const std::string detail = TakeDetail();
                std::_Exit(usable || detail == "00000-000-HCD6000E" ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(DomCursorLifeCycleTest, WrappersOnManyThreadsStartAndEndTheLibrarySafely) {
    std::vector<std::thread> threads;
    std::atomic<int> parsed{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&parsed] {
            for (int i = 0; i < 40; ++i) {
                DomCursor dom{tovrel::test::TestErrors()};
                if (!dom.Initialize())
                    continue;
                // Counts only rounds that got through each step. A failed Initialize() skips the
                // round, so any failure makes the total fall short of 8 * 40 = 320.
                if (dom.Parse("<definition><report reportId='x'/></definition>", u"Tovrel",
                              u"UTF-8") &&
                    dom.MoveToFirstChild() && dom.GetAttribute(u"reportId") == u"x")
                    ++parsed;
                dom.Terminate();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(parsed.load(), 8 * 40);
}

// Hostile definition files: nothing outside the text is read, and entity
// expansion stays small.
class DomCursorHostileTest : public DomCursorTest {
protected:
    void SetUp() override {
        DomCursorTest::SetUp();
        // Both files carry the same marker, one as plain text and one as an entity value, so
        // ExpectNotRead() can search for one string whichever file was pulled in.
        secret_ = dir_.Write("secret.txt", "TOP-SECRET-CONTENT").string();
        dir_.Write("evil.dtd", "<!ENTITY leak 'TOP-SECRET-CONTENT'>");
    }

    // True when the parse failed cleanly, or when it succeeded without the
    // file's content anywhere in the tree.
    void ExpectNotRead(const std::string& xml) {
        SCOPED_TRACE(xml);
        if (Parse(xml)) {
            EXPECT_EQ(Dump().find("TOP-SECRET"), std::string::npos);
        } else {
            EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
        }
        ResetCollector();
    }

    // Names, attributes and text of the whole document.
    std::string Dump() {
        std::string out;
        // Climbs to the document node first, since DumpNode() only goes down from the cursor and a
        // parse may leave it on a document type.
        while (dom_.MoveToParent()) {
        }
        DumpNode(out);
        return out;
    }
    // Writes the node's name and then its descendants, depth first. All calls share one cursor, so
    // each has to bring it back to the node it started on; otherwise the caller's
    // MoveToNextSibling() would go on from a deeper node. A root r with a=1 holding c with a=2
    // gives "#document 1r 2c ".
    void DumpNode(std::string& out) {
        out += Narrow(dom_.GetNodeName()) + " ";
        if (dom_.MoveToFirstChild()) {
            do {
                out += Narrow(dom_.GetAttribute(u"a"));
                DumpNode(out);
            } while (dom_.MoveToNextSibling());
            dom_.MoveToParent();
        }
    }

    TempDir dir_;
    std::string secret_;
};

TEST_F(DomCursorHostileTest, ExternalEntitiesAndDtdsAreNeverOpened) {
    const std::string url = "file://" + secret_;
    const std::string dtd = "file://" + (dir_.path() / "evil.dtd").string();
    ExpectNotRead("<!DOCTYPE r [<!ENTITY x SYSTEM '" + url + "'>]><r>&x;</r>");
    ExpectNotRead("<!DOCTYPE r [<!ENTITY x SYSTEM '" + secret_ + "'>]><r>&x;</r>");
    ExpectNotRead("<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r a='&leak;'/>");
    ExpectNotRead("<!DOCTYPE r SYSTEM '" + dtd + "'><r a='&leak;'/>");
    ExpectNotRead(
        "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
        "xsi:noNamespaceSchemaLocation='" +
        url + "'/>");
}

// Stricter than ExpectNotRead(), which also accepts a parse that succeeds without the content.
TEST_F(DomCursorHostileTest, ReferencedExternalEntityFailsTheParse) {
    EXPECT_FALSE(Parse("<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + secret_ + "'>]><r>&x;</r>"));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(DomCursorHostileTest, EntityExpansionBombsFailFastWithoutMemoryGrowth) {
    std::string laughs = "<!DOCTYPE r [<!ENTITY l0 'lol'>";
    // Each level holds ten references to the one before, so l9 would stand for 10^9 copies of
    // "lol", about 3 GB from a document of less than 1 kB.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><r>&l9;</r>";

    // Few references to one long replacement text grow as fast.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY big '" + std::string(1 << 20, 'A') + "'>]><r>";
    // 900 references to 1 MiB of text would grow to 900 MiB, without any nesting of entities.
    for (int i = 0; i < 900; ++i)
        quadratic += "&big;";
    quadratic += "</r>";

    // In attribute values, too.
    std::string attribute = "<!DOCTYPE r [<!ENTITY l0 'lollollollollollollollollol'>";
    for (int i = 1; i <= 6; ++i) {
        attribute += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            attribute += "&l" + std::to_string(i - 1) + ";";
        attribute += "'>";
    }
    attribute += "]><r a='&l6;'/>";

    for (const std::string* bomb : {&laughs, &quadratic, &attribute}) {
        // Taken anew for each document: the peak never falls, so memory used for an earlier one is
        // not counted against the next. The limit below is 128 MiB.
        const long before = PeakRssKb();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Parse(*bomb));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
        EXPECT_LT(elapsed, std::chrono::seconds(5));
        EXPECT_LT(PeakRssKb() - before, 128 * 1024) << "kB of peak memory added";
    }
    ASSERT_TRUE(Parse("<r/>"));  // still usable
}

// Nested(n) is n + 1 levels deep: Nested(2) is two e elements around one empty element, which
// makes 3.
std::string Nested(int levels) {
    std::string xml;
    for (int i = 0; i < levels; ++i)
        xml += "<e>";
    xml += "<empty/>";  // an empty element is a level of its own
    for (int i = 0; i < levels; ++i)
        xml += "</e>";
    return xml;
}

TEST_F(DomCursorHostileTest, NestingIsLimitedWhileParsing) {
    const int limit = XercesSecurity::kMaxElementDepth;
    // Exactly at the limit: limit - 1 elements plus the empty one. The next document adds r on top
    // and therefore nests limit - 2, which again makes limit.
    EXPECT_TRUE(Parse(Nested(limit - 1)));
    EXPECT_EQ(TakeDetail(), "");
    // Siblings at the deepest level do not add up.
    EXPECT_TRUE(Parse("<r>" + Nested(limit - 2) + Nested(limit - 2) + "</r>"));
    EXPECT_EQ(TakeDetail(), "");

    LogCapture log;
    EXPECT_FALSE(Parse(Nested(limit)));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    // With the limit at 256, the 256 start tags of 3 characters fill columns 1 to 768 and the
    // empty element of 8 ends at 776, so the error is placed at 777, just behind the element that
    // went too deep.
    EXPECT_TRUE(log.Has("DomCursor::Parse",
                        "想定しないエラーが発生しました。\n"
                        "element nesting deeper than 256 levels (行番号: 1, "
                        "列番号: 777)"))
        << log.Content();

    // 100000 levels (about 700 kB): stopped at the first level over the
    // limit, not parsed to the end.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<item>\n";
    // The text has no end tags and would fail at its end in any case; the elapsed time is what
    // tells an early stop from a full parse.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Parse(deep));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    ASSERT_TRUE(Parse("<r/>"));  // still usable
}

TEST_F(DomCursorHostileTest, SmallInternalEntitiesWithinTheLimitsStillWork) {
    std::string xml = "<!DOCTYPE r [<!ENTITY e '" +
                      std::string(XercesSecurity::kMaxEntityValueLength, 'x') + "'>]><r>";
    // Both limits are inclusive: a value of exactly the greatest length, referenced exactly as
    // often as allowed, still parses.
    for (size_t i = 0; i < XercesSecurity::kEntityExpansionLimit; ++i)
        xml += "&e;";
    xml += "</r>";
    EXPECT_TRUE(Parse(xml));
    EXPECT_EQ(TakeDetail(), "");
}

}  // namespace
}  // namespace tovrel
