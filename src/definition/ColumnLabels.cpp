#include "definition/ColumnLabels.h"

#include <memory>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include <tovrel/platform/Utf8.h>
#include "definition/DefinitionBounds.h"
#include "definition/ReadDefinitionBytes.h"
#include "output/DefinitionNode.h"
#include "xml/XercesSecurity.h"
#include "xml/XmlParser.h"

namespace tovrel {

namespace {

namespace xc = XERCES_CPP_NAMESPACE;

constexpr const char* kMethod = "ColumnLabels::Read";
// Parsed as the loader parses a definition, so the labels are those of the
// file a run would load.
constexpr char16_t kSystemId[] = u"Tovrel";
constexpr char16_t kEncoding[] = u"UTF-8";

const xc::DOMElement* FirstElementFrom(const xc::DOMNode* node) {
    while (node != nullptr && node->getNodeType() != xc::DOMNode::ELEMENT_NODE)
        node = node->getNextSibling();
    return static_cast<const xc::DOMElement*>(node);
}

const xc::DOMElement* NextElement(const xc::DOMElement& element) {
    return FirstElementFrom(element.getNextSibling());
}

std::u16string AttributeOf(const xc::DOMElement& element, const char16_t* name) {
    const XMLCh* value = element.getAttribute(name);
    return value != nullptr ? std::u16string(value) : std::u16string();
}

// The labels of the items of the report, the root's first child element;
// a column that several items name keeps the first.
std::map<int32_t, std::string> LabelsOf(const xc::DOMElement& report) {
    std::map<int32_t, std::string> labels;
    for (const xc::DOMElement* item = FirstElementFrom(report.getFirstChild()); item != nullptr;
         item = NextElement(*item)) {
        if (std::u16string(item->getTagName()) != u"item")
            continue;
        const int32_t column = DefinitionNode::ReadNumber(AttributeOf(*item, u"column"));
        if (column < 1)
            continue;
        std::u16string label = AttributeOf(*item, u"label");
        if (label.empty())
            label = AttributeOf(*item, u"id");
        labels.emplace(column, Utf8::FromUtf16(label));
    }
    return labels;
}

// The library must be in use throughout: the parser and the exceptions it
// throws belong to its memory.
std::map<int32_t, std::string> ParseInUse(const std::string& bytes) {
    const std::unique_ptr<xc::XercesDOMParser> parser = XercesSecurity::CreateDomParser();
    parser->setDoNamespaces(true);
    parser->setCreateEntityReferenceNodes(false);
    // The default handler throws at the first fatal error, so a file that is
    // not well formed gives no labels.
    xc::HandlerBase handler;
    parser->setErrorHandler(&handler);
    xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                 kSystemId, false);
    source.setEncoding(kEncoding);
    parser->parse(source);
    const xc::DOMDocument* document = parser->getDocument();
    const xc::DOMElement* root =
        document != nullptr ? FirstElementFrom(document->getFirstChild()) : nullptr;
    const xc::DOMElement* report =
        root != nullptr ? FirstElementFrom(root->getFirstChild()) : nullptr;
    return report != nullptr ? LabelsOf(*report) : std::map<int32_t, std::string>();
}

std::map<int32_t, std::string> Parse(const std::string& bytes) {
    XmlParser library;
    try {
        library.AddUse();
        return ParseInUse(bytes);
    } catch (...) {
        // Caught while the library is still in use, so that the exception
        // is released before the library ends.
        return {};
    }
}

}  // namespace

namespace ColumnLabels {

std::map<int32_t, std::string> Read(const std::u16string& vldPath) {
    try {
        return Of(ReadDefinitionBytes(vldPath));
    } catch (...) {
        // Unreadable, refused by the parser, or out of memory: the caller
        // shows numbers in place of names, and no run is concerned.
        return {};
    }
}

std::map<int32_t, std::string> Of(const std::string& vldBytes) {
    try {
        if (vldBytes.empty() || !DefinitionBounds::Hold(vldBytes, kMethod))
            return {};
        return Parse(vldBytes);
    } catch (...) {
        return {};  // as for Read
    }
}

}  // namespace ColumnLabels

}  // namespace tovrel
