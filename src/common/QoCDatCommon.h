// Reading a definition file whole, as bytes, for the parsers.
#pragma once

#include <string>

namespace tovrel {

class QoCDatCommon {
public:
    virtual ~QoCDatCommon() = default;

    // The file's bytes up to the first zero byte. Throws int -1 (after a
    // debug-log line) when the file cannot be opened, sized or read.
    static std::string LoadResourceString(const std::u16string& path);
};

}  // namespace tovrel
