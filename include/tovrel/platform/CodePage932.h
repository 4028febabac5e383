// Conversions between UTF-16 and code page 932 (the ANSI code page here).
// The tables equal the Windows code page 932 table (NEC and IBM extension
// rows and the user-defined area included); they are built once from the C
// library's iconv and every conversion goes through them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

// Pure conversions: any thread may call them.
namespace CodePage932 {

// An invalid or unmapped byte sequence (a lone lead byte included)
// becomes U+FFFD, so that character checks refuse it.
std::u16string ToWide(std::string_view ansi);
void ToWide(std::string_view ansi, std::u16string& out);  // replaces out
// A character the code page cannot represent becomes '?'.
std::string ToAnsi(std::u16string_view wide);
void ToAnsi(std::u16string_view wide, std::string& out);  // replaces out
// The number of bytes ToAnsi gives for wide, counted without converting.
size_t AnsiSize(std::u16string_view wide);

// True for a byte that starts a two-byte character.
bool IsLeadByte(unsigned char b);
// True when every byte is below 0x80: the code page maps those to the
// same UTF-16 units, so such text can be tested without conversion.
bool IsAscii(std::string_view ansi);

}  // namespace CodePage932

}  // namespace tovrel
