// Conversions between UTF-16 and code page 932 (the ANSI code page here).
// The tables equal the Windows code page 932 table (NEC and IBM extension
// rows and the user-defined area included); they are built once from the C
// library's iconv and every conversion goes through them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

class CodePage932 {
public:
    // An invalid or unmapped byte sequence (a lone lead byte included)
    // becomes U+FFFD, so that character checks refuse it.
    static std::u16string ToWide(std::string_view ansi);
    static void ToWide(std::string_view ansi, std::u16string& out);  // replaces out
    // A character the code page cannot represent becomes '?'.
    static std::string ToAnsi(std::u16string_view wide);
    static void ToAnsi(std::u16string_view wide, std::string& out);  // replaces out
    // The number of bytes ToAnsi gives for wide, counted without converting.
    static size_t AnsiSize(std::u16string_view wide);

    // True for a byte that starts a two-byte character.
    static bool IsLeadByte(unsigned char b);
    // True when every byte is below 0x80: the code page maps those to the
    // same UTF-16 units, so such text can be tested without conversion.
    static bool IsAscii(std::string_view ansi);
};

}  // namespace tovrel
