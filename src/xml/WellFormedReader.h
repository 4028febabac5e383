// Proves that a produced document (a UTF-16 text) is well formed. A reader
// is used by one thread at a time; readers on different threads are
// independent. Initialize and Parse record their failures in the run's
// collector given when the reader is made, which must outlive it.
#pragma once

#include <memory>

#include <xercesc/util/XercesDefs.hpp>

#include "common/ErrorCollector.h"
#include "xml/XercesPoolMemory.h"
#include "xml/XmlParser.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

class WellFormedReader {
public:
    explicit WellFormedReader(ErrorCollector& errors);
    ~WellFormedReader();
    WellFormedReader(const WellFormedReader&) = delete;
    WellFormedReader& operator=(const WellFormedReader&) = delete;

    bool Initialize();
    void Terminate();
    bool Parse(const char16_t* text, const char16_t* systemId, const char16_t* encoding);
    // The same test, but nothing is recorded or logged: readers on several
    // threads can check documents side by side, and the one document that
    // fails is parsed again with Parse to report it.
    bool IsWellFormed(const char16_t* text, const char16_t* systemId, const char16_t* encoding);

private:
    void ParseOrThrow(const char16_t* text, const char16_t* systemId, const char16_t* encoding);

    ErrorCollector& errors_;
    XmlParser library_;  // first in, last out: the reader needs the library
    // Declared before the reader, which allocates from it, so it goes last.
    std::unique_ptr<XercesPoolMemory> memory_;
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader_;
};

}  // namespace tovrel
