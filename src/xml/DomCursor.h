// DOM parse of a definition file held in memory, then a cursor over the tree.
#pragma once

#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "xml/XmlParser.h"

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class DOMDocument;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

class DomCursor : public XmlParser {
public:
    DomCursor();
    ~DomCursor() override;

    bool Initialize() override;
    void Terminate() override;
    using XmlParser::Parse;
    bool Parse(const char* bytes, const char16_t* systemId, const char16_t* encoding) override;

    // 0 moved, -1 not moved (cursor unchanged).
    int MoveToFirstChild();
    int MoveToNextSibling();
    int MoveToParent();
    std::u16string GetNodeName() const;
    // Empty for an absent attribute.
    std::u16string GetAttribute(const std::u16string& name) const;
    bool HasChildNodes() const;

private:
    XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr;
    std::unique_ptr<XERCES_CPP_NAMESPACE::XercesDOMParser> parser_;
    XERCES_CPP_NAMESPACE::DOMNode* current_ = nullptr;
    int initializeCount_ = 0;
};

}  // namespace tovrel
