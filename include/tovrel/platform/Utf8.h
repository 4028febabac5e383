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
// The length of the well-formed sequence at text[pos] (pos < size), or 0
// for an invalid one (a stray or missing continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF).
size_t SequenceLength(std::string_view text, size_t pos);
// Whether the whole text is well-formed UTF-8.
bool IsValid(std::string_view text);

}  // namespace Utf8

}  // namespace tovrel
