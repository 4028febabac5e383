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

WellFormedReader::WellFormedReader() = default;

WellFormedReader::~WellFormedReader() {
    Terminate();
}

bool WellFormedReader::Initialize() {
    try {
        library_.AddUse();
        if (reader_)
            return true;
        std::unique_ptr<SAX2XMLReader> reader;
        try {
            if (!memory_)
                memory_ = std::make_unique<XercesPoolMemory>();
            reader.reset(XMLReaderFactory::createXMLReader(memory_.get()));
        } catch (const OutOfMemoryException&) {
            // The parser library's own out-of-memory failure is logged as
            // std::bad_alloc is by the catch-all below.
            TOVREL_UNEXPECTED_MSG(kInitialize, logmsg::kNewFailed);
            return false;
        }
        if (!reader) {
            TOVREL_UNEXPECTED_MSG(kInitialize, logmsg::kNewFailed);
            return false;
        }
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        XercesSecurity::Secure(*reader);
        reader_ = std::move(reader);
        return true;
    } catch (...) {
        return CaughtUnexpected(kInitialize, false);
    }
}

void WellFormedReader::Terminate() {
    try {
        reader_.reset();
        memory_.reset();
    } catch (...) {
        // Nothing more can be released.
    }
    library_.EndUses();
}

void WellFormedReader::ParseOrThrow(std::string_view utf8, const char16_t* systemId) {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), systemId,
                             false);
    source.setEncoding(kUtf8);
    DefaultHandler handler;
    HandlerScope scope(*reader_, handler);
    reader_->parse(source);
}

bool WellFormedReader::Parse(std::string_view utf8, const char16_t* systemId) {
    try {
        if (!reader_ || systemId == nullptr) {
            TOVREL_UNEXPECTED(kParse);
            return false;
        }
        try {
            ParseOrThrow(utf8, systemId);
            return true;
        } catch (const SAXParseException& e) {
            ErrorCollector::GetInstance().SetUnexpectedError();
            TOVREL_LOG(kParse, XercesParseLog::Text(e));
            return false;
        }
    } catch (...) {
        return CaughtUnexpected(kParse, false);
    }
}

bool WellFormedReader::IsWellFormed(std::string_view utf8, const char16_t* systemId) {
    try {
        if (!reader_ || systemId == nullptr)
            return false;
        ParseOrThrow(utf8, systemId);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tovrel
