// Conversions between UTF-16 and UTF-8 (XML output, file names on Linux).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

// Pure conversions: any thread may call them.
namespace Utf8 {

// Lone surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view text);
// Number of bytes FromUtf16 makes of the text, without converting it.
size_t LengthFromUtf16(std::u16string_view text);
// Invalid sequences become U+FFFD.
std::u16string ToUtf16(std::string_view text);

}  // namespace Utf8

}  // namespace tovrel
