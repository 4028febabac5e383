/*
 * Rewrites text for a terminal by way of UTF-16, replacing control characters with visible codes.
 */
#include "TerminalText.h"

#include <cstdio>

#include <tovrel/platform/Utf8.h>

namespace tovrel::cli {

namespace {

constexpr char16_t kDelete = 0x7F;
constexpr char16_t kLastC1Control = 0x9F;

// Testing single units is enough, since surrogates lie far above this range.
bool Control(char16_t c) {
    return c < 0x20 || (c >= kDelete && c <= kLastC1Control);
}

}  // namespace

std::string TerminalText::Shown(std::string_view text) {
    const std::u16string wide = Utf8::ToUtf16(std::string(text));
    std::u16string shown;
    shown.reserve(wide.size());
    for (const char16_t c : wide) {
        if (!Control(c)) {
            shown += c;
            continue;
        }
        // Control characters end at 0x9F, so "U+009F" and its terminator need 7 bytes.
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        for (const char* p = code; *p != '\0'; ++p)
            shown += static_cast<char16_t>(*p);
    }
    return Utf8::FromUtf16(shown);
}

}  // namespace tovrel::cli
