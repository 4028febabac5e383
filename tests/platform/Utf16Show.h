// UTF-16 texts in a form that assertions compare and print losslessly:
// ASCII as it is, every other unit as \uXXXX.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tovrel::test {

inline std::string Show(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

}  // namespace tovrel::test
