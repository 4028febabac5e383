// DOM parse of a definition file held in memory, then a cursor over the tree.
// One thread at a time uses a cursor; names and attributes are copied out,
// so nothing it returns depends on its lifetime. Its failures go to the
// run's collector given when it is made, which must outlive it.
#pragma once

#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "common/ErrorCollector.h"
#include "xml/XmlParser.h"

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class DOMDocument;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

class DomCursor {
public:
    explicit DomCursor(ErrorCollector& errors);
    ~DomCursor();
    DomCursor(const DomCursor&) = delete;
    DomCursor& operator=(const DomCursor&) = delete;

    bool Initialize();
    void Terminate();
    bool Parse(const char* bytes, const char16_t* systemId, const char16_t* encoding);
    // Back where a successful Parse leaves the cursor, on the document held
    // (that of the last successful parse: a failed one keeps it); false,
    // the cursor unchanged, before the first parse and after Terminate.
    [[nodiscard]] bool Rewind();

    // True when moved; false leaves the cursor where it was. Only element
    // nodes are visited.
    [[nodiscard]] bool MoveToFirstChild();
    [[nodiscard]] bool MoveToNextSibling();
    bool MoveToParent();
    std::u16string GetNodeName() const;
    // Empty for an absent attribute.
    std::u16string GetAttribute(const std::u16string& name) const;
    bool HasChildNodes() const;

private:
    ErrorCollector& errors_;
    XmlParser library_;  // first in, last out: the parser needs the library
    XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr;
    std::unique_ptr<XERCES_CPP_NAMESPACE::XercesDOMParser> parser_;
    XERCES_CPP_NAMESPACE::DOMNode* current_ = nullptr;
};

}  // namespace tovrel
