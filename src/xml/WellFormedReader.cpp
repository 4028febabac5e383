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
            TOVREL_UNEXPECTED_MSG(errors_, kInitialize, logmsg::kNewFailed);
            return false;
        }
        if (!reader) {
            TOVREL_UNEXPECTED_MSG(errors_, kInitialize, logmsg::kNewFailed);
            return false;
        }
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        XercesSecurity::Secure(*reader);
        reader_ = std::move(reader);
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kInitialize, false);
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

void WellFormedReader::ParseOrThrow(const char16_t* text, const char16_t* systemId,
                                    const char16_t* encoding) {
    const size_t units = std::char_traits<char16_t>::length(text);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), units * sizeof(char16_t),
                             systemId, false);
    source.setEncoding(encoding);
    DefaultHandler handler;
    HandlerScope scope(*reader_, handler);
    reader_->parse(source);
}

bool WellFormedReader::Parse(const char16_t* text, const char16_t* systemId,
                             const char16_t* encoding) {
    try {
        if (!reader_ || text == nullptr || systemId == nullptr || encoding == nullptr) {
            TOVREL_UNEXPECTED(errors_, kParse);
            return false;
        }
        try {
            ParseOrThrow(text, systemId, encoding);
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

bool WellFormedReader::IsWellFormed(const char16_t* text, const char16_t* systemId,
                                    const char16_t* encoding) {
    try {
        if (!reader_ || text == nullptr || systemId == nullptr || encoding == nullptr)
            return false;
        ParseOrThrow(text, systemId, encoding);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tovrel
