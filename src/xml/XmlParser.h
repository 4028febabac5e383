// Life cycle shared by the XML parser wrappers: initialise, parse, terminate.
#pragma once

namespace tovrel {

class XmlParser {
public:
    virtual ~XmlParser() = default;
    virtual bool Initialize() { return false; }
    virtual void Terminate() {}
    // A NUL-terminated UTF-16 text.
    virtual bool Parse(const char16_t* /*text*/, const char16_t* /*systemId*/,
                       const char16_t* /*encoding*/) {
        return false;
    }
    // A NUL-terminated 8-bit byte string.
    virtual bool Parse(const char* /*bytes*/, const char16_t* /*systemId*/,
                       const char16_t* /*encoding*/) {
        return false;
    }
};

}  // namespace tovrel
