// Hostile documents shared by the XML tests.
#pragma once

#include <string>

namespace tovrel::test {

// Ten levels of entities, each ten references to the one below: a
// thousand million characters once expanded.
inline std::string Laughs() {
    std::string text = "<!DOCTYPE r [<!ENTITY l0 'lol'>";
    for (int i = 1; i <= 9; ++i) {
        text += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            text += "&l" + std::to_string(i - 1) + ";";
        text += "'>";
    }
    return text + "]><r>&l9;</r>";
}

}  // namespace tovrel::test
