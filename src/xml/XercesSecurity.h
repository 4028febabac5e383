// Start and end of the XML library for the whole process, and parsers that
// read nothing but the text they are given: definition files come from a
// folder the user picks, so they must not open other files or URLs, and
// entity expansion is bounded so that a small file cannot grow into a huge
// tree.
#pragma once

#include <cstddef>
#include <memory>

#include <xercesc/util/XercesDefs.hpp>

#include "xml/NestingLimit.h"

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

namespace XercesSecurity {

// Entity references expanded per document.
inline constexpr size_t kEntityExpansionLimit = 1000;
// Characters of the replacement text of one declared entity. With the
// expansion limit this bounds the expanded text of a document to about
// one million characters.
inline constexpr size_t kMaxEntityValueLength = 1024;
// Levels of element nesting that a DOM parser accepts (the root is
// level 1). Definition files use five (root, report, item, valid,
// outer); the limit stops a deeply nested file at once, before the
// parser's work per element grows with the depth.
inline constexpr int kMaxElementDepth = kMaxNesting;

// XMLPlatformUtils::Initialize / Terminate are not thread-safe: every
// call goes through one process-wide mutex. Throws what the library
// throws. An Initialize that throws has counted no use (nothing to
// Terminate); after a failed first initialisation every later one throws
// std::runtime_error, since the library cannot be used or cleared then.
void InitializeLibrary();
void TerminateLibrary();

// A DOM parser without external DTDs, external entities or schemas,
// with the entity and nesting limits above; a file over a limit fails
// its parse with a fatal error (SAXParseException) at the offending
// place. The library must be initialised.
std::unique_ptr<XERCES_CPP_NAMESPACE::XercesDOMParser> CreateDomParser();
// The same settings applied to a SAX2 reader.
void Secure(XERCES_CPP_NAMESPACE::SAX2XMLReader& reader);

}  // namespace XercesSecurity

}  // namespace tovrel
