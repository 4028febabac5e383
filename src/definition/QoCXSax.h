// Proves that a produced document (a UTF-16 text) is well formed.
#pragma once

#include <memory>

#include <xercesc/util/XercesDefs.hpp>

#include "definition/QoCXParser.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

class QoCXSax : public QoCXParser {
public:
    QoCXSax();
    ~QoCXSax() override;

    bool Initialize() override;
    void Terminate() override;
    using QoCXParser::Parse;
    bool Parse(const char16_t* text, const char16_t* systemId, const char16_t* encoding) override;

private:
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> reader_;
    int initializeCount_ = 0;
};

}  // namespace tovrel
