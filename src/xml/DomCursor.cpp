/*
 * Parses a definition text held in memory into a Xerces DOM tree and walks it one element at a
 * time. Initialize must succeed before Parse, and Parse before a move can succeed; Terminate drops
 * the tree, the parser and the library uses. document_ and current_ are plain pointers into memory
 * that the parser owns, so they are valid only while parser_ lives. Failures in Initialize and
 * Parse go to errors_, while a move that finds no target just returns false.
 */
#include "xml/DomCursor.h"

#include <cstring>
#include <new>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "common/Unexpected.h"
#include "xml/XercesParseLog.h"
#include "xml/XercesSecurity.h"

namespace tovrel {

namespace {

using XERCES_CPP_NAMESPACE::DOMElement;
using XERCES_CPP_NAMESPACE::DOMNode;
using XERCES_CPP_NAMESPACE::HandlerBase;
using XERCES_CPP_NAMESPACE::MemBufInputSource;
using XERCES_CPP_NAMESPACE::OutOfMemoryException;
using XERCES_CPP_NAMESPACE::SAXParseException;
using XERCES_CPP_NAMESPACE::XercesDOMParser;

constexpr const char* kInitialize = "DomCursor::Initialize";
constexpr const char* kParse = "DomCursor::Parse";

// Steps over the text, comments and processing instructions between elements; the start node
// itself is returned when it is an element, and null stays null.
DOMNode* FirstElementFrom(DOMNode* node) {
    while (node != nullptr && node->getNodeType() != DOMNode::ELEMENT_NODE)
        node = node->getNextSibling();
    return node;
}

// Leaves the parser ready for the next parse whichever way this one ends;
// the document just built stays alive in the parser until it is deleted.
class ParseScope {
public:
    // The handler must outlive the scope, since the parser keeps a plain pointer to it until the
    // destructor clears it.
    ParseScope(XercesDOMParser& parser, HandlerBase& handler) : parser_(parser) {
        parser_.setErrorHandler(&handler);
    }
    ~ParseScope() {
        try {
            parser_.reset();
        } catch (...) {
            // The parser is deleted by Terminate in any case.
        }
        parser_.setErrorHandler(nullptr);
    }
    ParseScope(const ParseScope&) = delete;
    ParseScope& operator=(const ParseScope&) = delete;

private:
    XercesDOMParser& parser_;
};

}  // namespace

DomCursor::DomCursor(ErrorCollector& errors) : errors_(errors) {}

DomCursor::~DomCursor() {
    Terminate();
}

bool DomCursor::Initialize() {
    try {
        // The library must be in use before a parser is created; a repeated call adds another use
        // but keeps the parser.
        library_.AddUse();
        if (parser_)
            return true;
        try {
            // The parser is set up in a local first, so parser_ stays null if a step throws, and
            // Parse then refuses to run.
            std::unique_ptr<XercesDOMParser> parser = XercesSecurity::CreateDomParser();
            parser->setValidationScheme(XercesDOMParser::Val_Always);
            parser->setDoNamespaces(true);
            // Entity contents become ordinary children, so the cursor, which
            // skips every node that is not an element, still reaches them.
            parser->setCreateEntityReferenceNodes(false);
            parser_ = std::move(parser);
        } catch (const OutOfMemoryException&) {
            // The parser library's own out-of-memory failure is logged as
            // std::bad_alloc is by the catch-all below.
            TOVREL_UNEXPECTED_MSG(errors_, kInitialize, logmsg::kNewFailed);
            return false;
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kInitialize, false);
    }
}

void DomCursor::Terminate() {
    // The pointers into the tree go first, then the parser that owns it, and the library last,
    // since deleting the parser still needs it.
    current_ = nullptr;
    document_ = nullptr;
    try {
        parser_.reset();
    } catch (...) {
        // Nothing more can be released.
    }
    library_.EndUses();
}

bool DomCursor::Parse(const char* bytes, const char16_t* systemId, const char16_t* encoding) {
    try {
        if (!parser_ || bytes == nullptr || systemId == nullptr || encoding == nullptr) {
            TOVREL_UNEXPECTED(errors_, kParse);
            return false;
        }
        // The source reads the caller's buffer without owning it, and the text ends at its first
        // zero byte.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), std::strlen(bytes),
                                 systemId, false);
        source.setEncoding(encoding);

        const auto handler = std::make_unique<HandlerBase>();
        try {
            ParseScope scope(*parser_, *handler);
            parser_->reset();
            parser_->parse(source);
            // Reached only when parse did not throw, so a failed parse leaves the cursor on the
            // document held before.
            document_ = parser_->getDocument();
            current_ = document_ != nullptr ? document_->getFirstChild() : nullptr;
            return true;
        } catch (const SAXParseException& e) {
            errors_.SetUnexpectedError();
            TOVREL_LOG(kParse, XercesParseLog::Text(e));
            return false;
        }
    } catch (...) {
        return CaughtUnexpected(errors_, kParse, false);
    }
}

bool DomCursor::MoveToFirstChild() {
    if (current_ == nullptr)
        return false;
    DOMNode* child = FirstElementFrom(current_->getFirstChild());
    if (child == nullptr)
        return false;
    current_ = child;
    return true;
}

bool DomCursor::MoveToNextSibling() {
    if (current_ == nullptr)
        return false;
    DOMNode* sibling = FirstElementFrom(current_->getNextSibling());
    if (sibling == nullptr)
        return false;
    current_ = sibling;
    return true;
}

bool DomCursor::Rewind() {
    if (document_ == nullptr)
        return false;
    current_ = document_->getFirstChild();
    return true;
}

bool DomCursor::MoveToParent() {
    if (current_ == nullptr)
        return false;
    // From the root element this moves to the document node, from which MoveToFirstChild leads
    // back; the document node itself has no parent.
    DOMNode* parent = current_->getParentNode();
    if (parent == nullptr)
        return false;
    current_ = parent;
    return true;
}

std::u16string DomCursor::GetNodeName() const {
    if (current_ == nullptr)
        return std::u16string();
    const XMLCh* name = current_->getNodeName();
    return name != nullptr ? std::u16string(name) : std::u16string();
}

std::u16string DomCursor::GetAttribute(const std::u16string& name) const {
    // The cast below is valid for elements only, and MoveToParent can leave the cursor on the
    // document node.
    if (current_ == nullptr || current_->getNodeType() != DOMNode::ELEMENT_NODE)
        return std::u16string();
    const XMLCh* value = static_cast<const DOMElement*>(current_)->getAttribute(name.c_str());
    return value != nullptr ? std::u16string(value) : std::u16string();
}

// Text and comments count too, so true does not mean that MoveToFirstChild will succeed.
bool DomCursor::HasChildNodes() const {
    return current_ != nullptr && current_->hasChildNodes();
}

}  // namespace tovrel
