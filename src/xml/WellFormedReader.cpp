#include "xml/WellFormedReader.h"

#include <new>
#include <string>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/Unexpected.h"
#include "xml/XercesParseLog.h"
#include "xml/XercesSecurity.h"

namespace tovrel {

namespace {

using XERCES_CPP_NAMESPACE::DefaultHandler;
using XERCES_CPP_NAMESPACE::MemBufInputSource;
using XERCES_CPP_NAMESPACE::OutOfMemoryException;
using XERCES_CPP_NAMESPACE::SAX2XMLReader;
using XERCES_CPP_NAMESPACE::SAXParseException;
using XERCES_CPP_NAMESPACE::XMLReaderFactory;
using XERCES_CPP_NAMESPACE::XMLUni;

constexpr const char* kInitialize = "WellFormedReader::Initialize";
constexpr const char* kParse = "WellFormedReader::Parse";
constexpr const char16_t* kUtf8 = u"UTF-8";
// What opens a document type declaration: found anywhere (in a comment,
// say), the document takes the full scanner.
constexpr std::string_view kDoctype = "<!DOCTYPE";

// The reader keeps no pointer to the handler of a finished parse.
class HandlerScope {
public:
    HandlerScope(SAX2XMLReader& reader, DefaultHandler& handler) : reader_(reader) {
        reader_.setErrorHandler(&handler);
    }
    ~HandlerScope() { reader_.setErrorHandler(nullptr); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    SAX2XMLReader& reader_;
};

}  // namespace

WellFormedReader::WellFormedReader(ErrorCollector& errors) : errors_(errors) {}

WellFormedReader::~WellFormedReader() {
    Terminate();
}

// A reader of the given scanner (the full one for null), secured; null
// (recorded) when the library cannot make one.
std::unique_ptr<SAX2XMLReader> WellFormedReader::MakeReader(const XMLCh* scanner) {
    std::unique_ptr<SAX2XMLReader> reader;
    try {
        reader.reset(XMLReaderFactory::createXMLReader(memory_.get()));
        // The scanner first: the settings below are made on the scanner in use.
        if (reader && scanner != nullptr)
            reader->setProperty(XMLUni::fgXercesScannerName, const_cast<XMLCh*>(scanner));
    } catch (const OutOfMemoryException&) {
        // The parser library's own out-of-memory failure is logged as
        // std::bad_alloc is by the catch-all of Initialize.
        TOVREL_UNEXPECTED_MSG(errors_, kInitialize, logmsg::kNewFailed);
        return nullptr;
    }
    if (!reader) {
        TOVREL_UNEXPECTED_MSG(errors_, kInitialize, logmsg::kNewFailed);
        return nullptr;
    }
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    XercesSecurity::Secure(*reader);
    // The well-formedness scanner counts every reference to a predefined
    // entity ("&amp;") against the expansion limit, which the full scanner
    // does not; without a document type declaration no other entity can
    // be expanded, so the limit would only refuse documents with many
    // escaped characters.
    if (scanner != nullptr)
        reader->setProperty(XMLUni::fgXercesSecurityManager, nullptr);
    return reader;
}

bool WellFormedReader::Initialize() {
    try {
        library_.AddUse();
        if (reader_ && quickReader_)
            return true;
        if (!memory_)
            memory_ = std::make_unique<XercesPoolMemory>();
        if (!reader_)
            reader_ = MakeReader(nullptr);
        if (reader_ && !quickReader_)
            quickReader_ = MakeReader(XMLUni::fgWFXMLScanner);
        return reader_ && quickReader_;
    } catch (...) {
        return CaughtUnexpected(errors_, kInitialize, false);
    }
}

void WellFormedReader::Terminate() {
    try {
        quickReader_.reset();
        reader_.reset();
        memory_.reset();
    } catch (...) {
        // Nothing more can be released.
    }
    library_.EndUses();
}

bool WellFormedReader::NeedsFullScanner(std::string_view utf8) {
    return utf8.find(kDoctype) != std::string_view::npos;
}

void WellFormedReader::ParseOrThrow(std::string_view utf8, const char16_t* systemId) {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), systemId,
                             false);
    source.setEncoding(kUtf8);
    SAX2XMLReader& reader = NeedsFullScanner(utf8) ? *reader_ : *quickReader_;
    DefaultHandler handler;
    HandlerScope scope(reader, handler);
    reader.parse(source);
}

bool WellFormedReader::Parse(std::string_view utf8, const char16_t* systemId) {
    try {
        if (!reader_ || !quickReader_ || systemId == nullptr) {
            TOVREL_UNEXPECTED(errors_, kParse);
            return false;
        }
        try {
            ParseOrThrow(utf8, systemId);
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

bool WellFormedReader::IsWellFormed(std::string_view utf8, const char16_t* systemId) {
    try {
        if (!reader_ || !quickReader_ || systemId == nullptr)
            return false;
        ParseOrThrow(utf8, systemId);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tovrel
