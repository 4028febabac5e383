// The reader gives every document the verdict of the full scanner under
// the same settings (the reader as it was before documents without a
// document type declaration took the well-formedness scanner): hostile
// documents, the definition files of the fuzz corpus and damaged copies
// of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "HostileXml.h"
#include "TestSupport.h"
#include "xml/WellFormedReader.h"
#include "xml/XercesSecurity.h"
#include "xml/XmlParser.h"

namespace tovrel {
namespace {

XERCES_CPP_NAMESPACE_USE

// The full scanner with the reader's settings.
class FullScanner {
public:
    FullScanner() {
        // Xerces must be initialised before its factory can create a reader, so the library use is
        // taken first.
        library_.AddUse();
        reader_.reset(XMLReaderFactory::createXMLReader());
        // With validation off a document needs no DTD or schema to pass; with namespaces off a
        // colon is just another name character, so prefixes need no declaration.
        reader_->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader_->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        XercesSecurity::Secure(*reader_);
        // DefaultHandler ignores warnings and plain errors but throws on a fatal error, which is
        // how a malformed document reaches the catch in IsWellFormed. The reader only borrows the
        // handler.
        reader_->setErrorHandler(&handler_);
    }
    bool IsWellFormed(const std::string& utf8) {
        // The last argument, false, leaves the buffer with the caller's string, which outlives the
        // parse.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                 u"Tovrel", false);
        // An encoding set on the source overrides the one in the XML declaration, so the bytes are
        // read as UTF-8 here too.
        source.setEncoding(u"UTF-8");
        try {
            reader_->parse(source);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    // Members are destroyed in reverse order: the reader goes while its handler and the library
    // use are still there.
    XmlParser library_;  // first in, last out
    DefaultHandler handler_;
    std::unique_ptr<SAX2XMLReader> reader_;
};

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Well-formed and malformed texts are mixed without an expected verdict, since the test only
// compares two scanners. Some entries have DOCTYPE in a comment, in CDATA or in lower case, where
// choosing a scanner by the document type declaration could go wrong.
std::vector<std::string> HostileDocuments() {
    return {
        "<r/>",
        "",
        "  ",
        "<r>",
        "<r></R>",
        "<r/><r/>",
        "<r>&x;</r>",
        "<r>&amp</r>",
        "<r>" + Repeated("&amp;&lt;&#38;&#x3C;", 2000) + "</r>",
        "<r>&#0;</r>",
        "<r>&#xD800;</r>",
        "<r>&#x110000;</r>",
        "<r>\x01</r>",
        "<r>\xFF</r>",
        "<r>\xE5\x9B</r>",
        "<r>\xED\xA0\x80</r>",  // an encoded surrogate
        "\xEF\xBB\xBF<r/>",
        "<r>]]></r>",
        "<r a=\"1\" a=\"2\"/>",
        "<r a=\"1\"b=\"2\"/>",
        "<r a=\"<\"/>",
        "<r a='&lt;&quot;'/>",
        "<r xmlns:a=\"x\"><a:b/></r>",
        "<a:b:c/>",
        "<?xml version=\"1.1\"?><r/>",
        "<?xml version=\"2.0\"?><r/>",
        "<r/><?xml version=\"1.0\"?>",
        "<?xml-stylesheet type=\"text/xsl\" href=\"x\" ?><r/>",
        "<?xml-stylesheet type=\"text/xsl\" href=\"x\" ?><!-- c --><r><![CDATA[<&]]></r>",
        "<!-- a -- b --><r/>",
        "<!doctype r><r/>",
        "<!-- <!DOCTYPE r> --><r/>",
        "<r><![CDATA[<!DOCTYPE]]></r>",
        "<!DOCTYPE r><r/>",
        "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"p.dtd\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY x \"ok\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x \"" + std::string(2000, 'A') + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY big \"" + std::string(1000, 'A') + "\">]><r>" +
            Repeated("&big;", 1100) + "</r>",
        test::Laughs(),
        "<r>" + Repeated("<a>", 5000) + Repeated("</a>", 5000) + "</r>",
    };
}

std::vector<std::string> CorpusDocuments() {
    const std::filesystem::path folder =
        std::filesystem::path(TOVREL_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "definition";
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        // Each corpus file needs at least this one byte: substr(1) throws std::out_of_range on an
        // empty string.
        documents.push_back(input.substr(1));  // the first byte picks the fuzzer's definition set
    }
    return documents;
}

// Copies cut short and with a hostile part put in at a few places.
std::vector<std::string> Damaged(const std::string& text) {
    static const char* const kParts[] = {"<",    "&",  "&x;", "]]>", "<!DOCTYPE r>",
                                         "\xFF", "\"", "</"};
    std::vector<std::string> copies;
    for (size_t k = 1; k <= 7; ++k) {
        // Cuts fall at eighths of the byte length, so they may split a UTF-8 character. For 800
        // bytes and k = 3 the cut is at 300: one copy keeps the first 300 bytes, the other has
        // "]]>" put in there and keeps the rest. Each text thus gives 14 copies.
        const size_t at = text.size() * k / 8;
        copies.push_back(text.substr(0, at));
        copies.push_back(text.substr(0, at) + kParts[k] + text.substr(at));
    }
    return copies;
}

TEST(WellFormedScanTest, VerdictsAreThoseOfTheFullScanner) {
    test::ResetCollector();
    FullScanner full;
    WellFormedReader reader{test::TestErrors()};
    ASSERT_TRUE(reader.Initialize());
    std::vector<std::string> documents = HostileDocuments();
    for (const std::string& document : CorpusDocuments()) {
        // The undamaged files must pass first; otherwise their damaged copies might be refused for
        // a fault that was there before.
        ASSERT_TRUE(full.IsWellFormed(document)) << document.substr(0, 200);
        documents.push_back(document);
        for (std::string& copy : Damaged(document))
            documents.push_back(std::move(copy));
    }
    size_t quick = 0;
    for (const std::string& document : documents) {
        // Both objects are reused for the whole list, so state left behind by a malformed document
        // would also show up as a differing verdict.
        EXPECT_EQ(reader.IsWellFormed(document, u"Tovrel"), full.IsWellFormed(document))
            << document.substr(0, 300);
        // Counts the documents that can do without the full scanner. With 100 documents the bounds
        // below accept 51 to 99.
        quick += WellFormedReader::NeedsFullScanner(document) ? 0 : 1;
    }
    // Both scanners were compared on many documents.
    EXPECT_GT(quick, documents.size() / 2);
    EXPECT_LT(quick, documents.size());
    // Many of the documents were refused, yet no error may have been collected: unlike Parse,
    // IsWellFormed gives just the verdict.
    EXPECT_EQ(test::TakeDetail(), "");
}

}  // namespace
}  // namespace tovrel
