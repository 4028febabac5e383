/*
 * Checks both the verdict and the reported error of WellFormedReader. The fixture gives its tests
 * an initialised reader, and Check passes it UTF-8 text with a fixed system id. A refusal shows
 * twice: Parse returns false, and TakeDetail then gives the detail with HCD6000E. Errors outlast a
 * single parse, so the collector is reset before a case that must start without any. The life
 * cycle tests stand outside the fixture because they call Initialize and Terminate themselves.
 */
#include "xml/WellFormedReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "HostileXml.h"
#include "TestSupport.h"
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;
using test::TempDir;
using test::ToSjis;
using test::Widen;

class WellFormedReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        // A failed ASSERT here skips the test body, so no test runs on an uninitialised reader.
        ASSERT_TRUE(sax_.Initialize());
    }
    void TearDown() override { sax_.Terminate(); }

    // As the output step hands documents over: UTF-8.
    bool Check(const std::string& utf8) { return sax_.Parse(utf8, u"Tovrel"); }

    WellFormedReader sax_{tovrel::test::TestErrors()};
};

TEST_F(WellFormedReaderTest, ProducedDocumentDeclaredAsUtf8IsWellFormed) {
    EXPECT_TRUE(
        Check("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<?xml-stylesheet type=\"text/xsl\" href=\"x.xsl\"?>\n"
              "<TEG840 VR=\"1.0\" xmlns=\"http://example.invalid/ns\" "
              "xmlns:gen=\"http://example.invalid/gen\">"
              "<gen:a>国民年金 &amp; &lt;&gt;&quot;&apos; 𠮷</gen:a></TEG840>"));
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(WellFormedReaderTest, ManyPredefinedEntitiesAreNotCountedAsExpansions) {
    std::string doc = "<r>";
    // 200,000 references of five bytes each make about 1 MB; a limit on entity expansions that
    // counted them could refuse the document.
    for (int i = 0; i < 200000; ++i)
        doc += "&amp;";
    doc += "</r>";
    EXPECT_TRUE(Check(doc));
}

TEST_F(WellFormedReaderTest, MalformedDocumentIsUnexpectedAndLogsThePosition) {
    std::string log;
    {
        const test::LogCapture capture;
        // An error collected earlier must not hide the parse failure: the detail expected below
        // names HCD6000E.
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 1);
        EXPECT_FALSE(Check("<r>\n<a></b>\n</r>"));
        log = capture.Content();
    }
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_NE(
        log.find("WellFormedReader::Parse--\n" + ToSjis("想定しないエラーが発生しました。") + "\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(ToSjis(" (行番号: 2, 列番号: 6)\n[File:")), std::string::npos) << log;

    ResetCollector();
    EXPECT_TRUE(Check("<r/>"));  // the reader stays usable
}

TEST_F(WellFormedReaderTest, ExternalEntitiesAreRefusedAndBombsStopEarly) {
    TempDir dir;
    // The file exists and its content is well formed, so a failure to find or parse it cannot
    // explain the refusal.
    const std::string secret = dir.Write("secret.txt", "<x>secret</x>").string();
    EXPECT_FALSE(Check("<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + secret + "'>]><r>&x;</r>"));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");

    std::string laughs = test::Laughs();
    // A flat bomb, without nested entities: 900 references to 1,048,576 characters would expand
    // about 1 MB of text to some 944 million characters.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY big '" + std::string(1 << 20, 'A') + "'>]><r>";
    for (int i = 0; i < 900; ++i)
        quadratic += "&big;";
    quadratic += "</r>";
    for (const std::string* bomb : {&laughs, &quadratic}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Check(*bomb));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

// A produced document is UTF-8 whatever its declaration says, and only
// the bytes of the view are read.
TEST_F(WellFormedReaderTest, TextIsReadAsUtf8WithinTheView) {
    EXPECT_TRUE(Check("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>国民年金</r>"));
    EXPECT_FALSE(Check("<r>\xE5\x9B</r>"));  // a character cut short
    ResetCollector();
    // The second root lies beyond the four bytes of the view; reading on would make the document
    // malformed.
    EXPECT_TRUE(sax_.Parse(std::string_view("<r/><r/>", 4), u"Tovrel"));
}

TEST(WellFormedReaderLifeCycleTest, ParseWithoutReaderOrWithNullArgumentIsUnexpected) {
    struct Case {
        bool initialize;
        const char16_t* systemId;
    };
    const Case cases[] = {
        {false, u"Tovrel"},
        {true, nullptr},
    };
    // The text is well formed in both cases, so the failure comes from the skipped Initialize or
    // the null system id.
    for (const Case& c : cases) {
        ResetCollector();
        WellFormedReader sax{tovrel::test::TestErrors()};
        if (c.initialize) {
            ASSERT_TRUE(sax.Initialize());
        }
        EXPECT_FALSE(sax.Parse("<r/>", c.systemId));
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

TEST(WellFormedReaderLifeCycleTest, ReinitialiseAfterTerminate) {
    ResetCollector();
    WellFormedReader sax{tovrel::test::TestErrors()};
    ASSERT_TRUE(sax.Initialize());
    // A second Initialize must succeed on a live reader, and a second Terminate must still leave
    // it fit for a new start.
    ASSERT_TRUE(sax.Initialize());
    sax.Terminate();
    sax.Terminate();
    ASSERT_TRUE(sax.Initialize());
    EXPECT_TRUE(sax.Parse("<r/>", u"Tovrel"));
}

}  // namespace
}  // namespace tovrel
