// Proves that a produced document (a UTF-16 text) is well formed.
#pragma once

#include <memory>

#include <xercesc/util/XercesDefs.hpp>

#include "xml/XercesPoolMemory.h"
#include "xml/XmlParser.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

class WellFormedReader : public XmlParser {
public:
    WellFormedReader();
    ~WellFormedReader() override;

    bool Initialize() override;
    void Terminate() override;
    using XmlParser::Parse;
    bool Parse(const char16_t* text, const char16_t* systemId, const char16_t* encoding) override;
    // The same test, but nothing is recorded or logged: readers on several
    // threads can check documents side by side, and the one document that
    // fails is parsed again with Parse to report it.
    bool IsWellFormed(const char16_t* text, const char16_t* systemId, const char16_t* encoding);

private:
    void ParseOrThrow(const char16_t* text, const char16_t* systemId, const char16_t* encoding);

    // Declared before the reader, which allocates from it, so it goes last.
    std::unique_ptr<XercesPoolMemory> memory_;
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader_;
    int initializeCount_ = 0;
};

}  // namespace tovrel
