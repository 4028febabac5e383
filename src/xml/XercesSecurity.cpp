#include "xml/XercesSecurity.h"

#include <stdexcept>
#include <string>

#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DeclHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "platform/Mutex.h"

namespace tovrel {

namespace {

using XERCES_CPP_NAMESPACE::DeclHandler;
using XERCES_CPP_NAMESPACE::DTDEntityDecl;
using XERCES_CPP_NAMESPACE::EntityResolver;
using XERCES_CPP_NAMESPACE::InputSource;
using XERCES_CPP_NAMESPACE::PanicHandler;
using XERCES_CPP_NAMESPACE::RefVectorOf;
using XERCES_CPP_NAMESPACE::SAX2XMLReader;
using XERCES_CPP_NAMESPACE::SAXException;
using XERCES_CPP_NAMESPACE::SAXParseException;
using XERCES_CPP_NAMESPACE::SecurityManager;
using XERCES_CPP_NAMESPACE::XercesDOMParser;
using XERCES_CPP_NAMESPACE::XMLAttr;
using XERCES_CPP_NAMESPACE::XMLElementDecl;
using XERCES_CPP_NAMESPACE::XMLPlatformUtils;
using XERCES_CPP_NAMESPACE::XMLUni;

// The mutex is held around every Initialize and Terminate of the XML
// library, whose own use count is not safe across threads.
struct LibraryState {
    Mutex mutex;
    bool firstInitialisationFailed TOVREL_GUARDED_BY(mutex) = false;
};

LibraryState& Library() {
    static LibraryState state;
    return state;
}

// The library's own panic handler ends the process (it exits with -1), which
// in a host application ends the host. Its panics (a failure to make its
// mutexes, message domains or transcoding service, for lack of memory above
// all) throw instead, and reach the caller as any other failure of the
// library does.
class ThrowingPanicHandler : public PanicHandler {
public:
    void panic(const PanicHandler::PanicReasons reason) override {
        throw std::runtime_error(PanicHandler::getPanicReasonString(reason));
    }
};

ThrowingPanicHandler& Panics() {
    static ThrowingPanicHandler handler;
    return handler;
}

// Answers no source for any external entity or DTD. With the default
// resolution switched off the parser then reports a fatal error instead of
// opening the system identifier itself.
class RefusingResolver : public EntityResolver {
public:
    InputSource* resolveEntity(const XMLCh* const /*publicId*/,
                               const XMLCh* const /*systemId*/) override {
        return nullptr;
    }
};

RefusingResolver& Resolver() {
    static RefusingResolver resolver;
    return resolver;
}

// Only read by the parsers, so one instance serves every thread.
SecurityManager& Limits() {
    static SecurityManager manager;
    static const bool limited =
        (manager.setEntityExpansionLimit(XercesSecurity::kEntityExpansionLimit), true);
    (void)limited;
    return manager;
}

std::u16string EntityTooLongMessage(const XMLCh* name) {
    std::u16string text = u"the replacement text of entity '";
    if (name != nullptr)
        text += name;
    text += u"' is longer than ";
    for (const char c : std::to_string(XercesSecurity::kMaxEntityValueLength))
        text += c;
    text += u" characters";
    return text;
}

size_t Length(const XMLCh* text) {
    return text != nullptr ? std::char_traits<XMLCh>::length(text) : 0;
}

std::u16string TooDeepMessage() {
    std::u16string text = u"element nesting deeper than ";
    for (const char c : std::to_string(XercesSecurity::kMaxElementDepth))
        text += c;
    text += u" levels";
    return text;
}

// The expansion count alone does not bound memory: 1000 references to one
// entity of a megabyte are a gigabyte of text. Long replacement texts are
// refused when they are declared, before anything is expanded. Element
// nesting is counted as the elements start, so that a file nested too
// deep stops at its first element over the limit.
class BoundedDomParser : public XercesDOMParser {
public:
    void startDocument() override {
        depth_ = 0;
        XercesDOMParser::startDocument();
    }
    void startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override {
        if (depth_ >= XercesSecurity::kMaxElementDepth)
            throw SAXParseException(TooDeepMessage().c_str(), *getScanner()->getLocator());
        XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty,
                                      isRoot);
        if (!isEmpty)
            ++depth_;
    }
    void endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override {
        --depth_;
        XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
    }

    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        if (!decl.isExternal() && decl.getValueLen() > XercesSecurity::kMaxEntityValueLength)
            throw SAXParseException(EntityTooLongMessage(decl.getName()).c_str(),
                                    *getScanner()->getLocator());
        XercesDOMParser::entityDecl(decl, isPEDecl, isIgnored);
    }

private:
    int depth_ = 0;  // elements open at the current point of the parse
};

// The same refusal for the SAX reader, which reports declarations here.
class BoundedDeclarations : public DeclHandler {
public:
    void elementDecl(const XMLCh* const, const XMLCh* const) override {}
    void attributeDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                       const XMLCh* const, const XMLCh* const) override {}
    void internalEntityDecl(const XMLCh* const name, const XMLCh* const value) override {
        if (Length(value) > XercesSecurity::kMaxEntityValueLength)
            throw SAXException(EntityTooLongMessage(name).c_str());
    }
    void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
};

BoundedDeclarations& Declarations() {
    static BoundedDeclarations declarations;
    return declarations;
}

}  // namespace

void XercesSecurity::InitializeLibrary() {
    LibraryState& library = Library();
    MutexLock lock(library.mutex);
    // Only a first initialisation can fail, and the library counts the use
    // before it makes its state: a later Initialize would take the half-made
    // state for made and crash on it, and so would a Terminate that tried to
    // clear it. The library is unusable for the rest of the process; every
    // later use fails instead.
    if (library.firstInitialisationFailed)
        throw std::runtime_error("the XML library failed to initialise earlier");
    try {
        XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, &Panics());
    } catch (...) {
        library.firstInitialisationFailed = true;
        throw;
    }
}

void XercesSecurity::TerminateLibrary() {
    MutexLock lock(Library().mutex);
    XMLPlatformUtils::Terminate();
}

std::unique_ptr<XercesDOMParser> XercesSecurity::CreateDomParser() {
    auto parser = std::make_unique<BoundedDomParser>();
    parser->setLoadExternalDTD(false);
    parser->setDisableDefaultEntityResolution(true);
    parser->setLoadSchema(false);
    parser->setEntityResolver(&Resolver());
    parser->setSecurityManager(&Limits());
    return parser;
}

void XercesSecurity::Secure(SAX2XMLReader& reader) {
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setFeature(XMLUni::fgXercesLoadSchema, false);
    reader.setEntityResolver(&Resolver());
    reader.setDeclarationHandler(&Declarations());
    reader.setProperty(XMLUni::fgXercesSecurityManager, &Limits());
}

}  // namespace tovrel
