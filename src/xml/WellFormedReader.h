// Proves that a produced document (UTF-8 text) is well formed. A reader is
// used by one thread at a time; readers on different threads are
// independent. Initialize and Parse record their failures in the run's
// collector given when the reader is made, which must outlive it.
//
// A document without a document type declaration is read by the XML
// library's scanner for well-formedness only, which keeps no element or
// attribute declarations and costs about half as much; its verdicts are
// those of the full scanner for such documents (the predefined entities
// are all either knows). A document with a declaration, whose entities the
// full scanner declares, expands within the limits and refuses when
// external, takes the full scanner with the same settings.
#pragma once

#include <memory>
#include <string_view>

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
    // True when the UTF-8 text (the whole view; any declared encoding is
    // overridden) is well formed; false, with the unexpected error recorded
    // and the place logged, when not, or without a reader or system id.
    bool Parse(std::string_view utf8, const char16_t* systemId);
    // The same test, but nothing is recorded or logged: readers on several
    // threads can check documents side by side, and the one document that
    // fails is parsed again with Parse to report it.
    bool IsWellFormed(std::string_view utf8, const char16_t* systemId);

    // Whether the text goes to the full scanner.
    static bool NeedsFullScanner(std::string_view utf8);

private:
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> MakeReader(const XMLCh* scanner);
    void ParseOrThrow(std::string_view utf8, const char16_t* systemId);

    ErrorCollector& errors_;
    XmlParser library_;  // first in, last out: the reader needs the library
    // Declared before the reader, which allocates from it, so it goes last.
    std::unique_ptr<XercesPoolMemory> memory_;
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader_;       // the full scanner
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> quickReader_;  // well-formedness only
};

}  // namespace tovrel
