/*
 * Parses XML text with the Xerces DOM parser and copies the result into plain structs, so nothing
 * handed to the caller points into the parser's memory. Parse starts the library, lets the
 * recursive Convert copy the tree from the root element down, and shuts the library again;
 * failures come back as text. The lookup methods work on the copied tree alone.
 */
#include "XmlTree.h"

#include <memory>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "TestSupport.h"
#include "xml/XercesSecurity.h"

namespace tovrel::test {

namespace {

using namespace XERCES_CPP_NAMESPACE;

// The cast relies on XMLCh being a 16-bit unit like char16_t, and the text must end in a NUL. Null
// gives an empty string.
std::string Utf8(const XMLCh* text) {
    if (text == nullptr)
        return {};
    return Narrow(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

// Recurses once per nesting level. Text on both sides of a child is joined: `<a>x<b/>y</a>` gives
// the text "xy" and one child b. Other node types, such as comments and CDATA sections, add
// nothing.
XmlElement Convert(const DOMElement& element) {
    XmlElement out;
    out.name = Utf8(element.getTagName());
    const DOMNamedNodeMap* attributes = element.getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const DOMNode* a = attributes->item(i);
        out.attributes[Utf8(a->getNodeName())] = Utf8(a->getNodeValue());
    }
    for (const DOMNode* n = element.getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        if (n->getNodeType() == DOMNode::ELEMENT_NODE)
            out.children.push_back(Convert(*static_cast<const DOMElement*>(n)));
        else if (n->getNodeType() == DOMNode::TEXT_NODE)
            out.text += Utf8(n->getNodeValue());
    }
    return out;
}

// Makes every warning, error and fatal error end the parse.
class Strict : public HandlerBase {
public:
    void warning(const SAXParseException& e) override { throw e; }
    void error(const SAXParseException& e) override { throw e; }
    void fatalError(const SAXParseException& e) override { throw e; }
};

}  // namespace

std::vector<std::string> XmlElement::ChildNames() const {
    std::vector<std::string> names;
    for (const XmlElement& child : children)
        names.push_back(child.name);
    return names;
}

// The element itself is not counted, but matches nested in matches are: on r in
// `<r><a><a/></a></r>`, counting "a" gives 1 + 1 = 2.
size_t XmlElement::CountBelow(const std::string& elementName) const {
    size_t count = 0;
    for (const XmlElement& child : children)
        count += (child.name == elementName ? 1 : 0) + child.CountBelow(elementName);
    return count;
}

// Looks at direct children only. The pointer goes into the children vector, so it holds only while
// this element exists and that vector is unchanged.
const XmlElement* XmlElement::Child(const std::string& elementName) const {
    for (const XmlElement& child : children)
        if (child.name == elementName)
            return &child;
    return nullptr;
}

std::optional<XmlElement> XmlTree::Parse(const std::string& utf8, std::string& error) {
    XercesSecurity::InitializeLibrary();
    // Declared outside the block so that it outlives the parser. The block's end destroys the
    // parser and its document, which must happen before TerminateLibrary.
    std::optional<XmlElement> root;
    {
        std::unique_ptr<XercesDOMParser> parser = XercesSecurity::CreateDomParser();
        parser->setDoNamespaces(false);
        parser->setValidationScheme(XercesDOMParser::Val_Never);
        Strict handler;
        parser->setErrorHandler(&handler);
        // The source reads the caller's bytes in place, so utf8 must stay unchanged until parse
        // returns.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                 "document");
        try {
            parser->parse(source);
            const DOMDocument* document = parser->getDocument();
            if (document != nullptr && document->getDocumentElement() != nullptr)
                root = Convert(*document->getDocumentElement());
            else
                error = "no root element";
        } catch (const SAXParseException& e) {
            // Messages are turned into strings here, inside the block, while the library is still
            // running.
            error = "line " + std::to_string(e.getLineNumber()) + ", column " +
                    std::to_string(e.getColumnNumber()) + ": " + Utf8(e.getMessage());
        } catch (const XMLException& e) {
            error = Utf8(e.getMessage());
        } catch (const DOMException& e) {
            error = Utf8(e.getMessage());
        }
    }
    XercesSecurity::TerminateLibrary();
    return root;
}

}  // namespace tovrel::test
