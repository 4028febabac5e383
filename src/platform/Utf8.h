// Conversions between UTF-16 and UTF-8 (XML output, file names on Linux).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

class Utf8 {
public:
    // Lone surrogates become U+FFFD.
    static std::string FromUtf16(std::u16string_view text);
    // Number of bytes FromUtf16 makes of the text, without converting it.
    static size_t LengthFromUtf16(std::u16string_view text);
    // Invalid sequences become U+FFFD.
    static std::u16string ToUtf16(std::string_view text);
};

}  // namespace tovrel
