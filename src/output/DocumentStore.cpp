#include "output/DocumentStore.h"

#include <cstdint>
#include <cstring>

#include <tovrel/platform/Utf8.h>

namespace tovrel {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;  // the top bit of each of 8 bytes
constexpr size_t kWord = sizeof(uint64_t);

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The character of the well-formed sequence at p (p < end, *p >= 0x80) and
// its length; false for an ill-formed one (the ranges of the Unicode
// standard's table of well-formed byte sequences).
bool DecodeSequence(const unsigned char* p, const unsigned char* end, char32_t& cp,
                    size_t& length) {
    const unsigned char b0 = p[0];
    const auto left = static_cast<size_t>(end - p);
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && IsContinuation(p[1])) {
        cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        length = 2;
        return true;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2])) {
        cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) |
             (p[2] & 0x3F);
        length = 3;
        // Overlong forms and encoded surrogates are ill-formed.
        return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && IsContinuation(p[1]) && IsContinuation(p[2]) &&
        IsContinuation(p[3])) {
        cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (static_cast<char32_t>(p[1] & 0x3F) << 12) |
             (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        length = 4;
        return cp >= 0x10000 && cp <= 0x10FFFF;
    }
    return false;
}

}  // namespace

// Handed out once per document by GetFirst/GetNext: markup is ASCII, taken
// eight bytes at a time. A document is well-formed UTF-8 (made by
// Utf8::FromUtf16); should one not be, the shared decoder reads it (with
// its replacement characters).
std::u16string StoredDocument::Utf16Xml() const {
    std::u16string text(xml.size(), u'\0');  // never more units than bytes
    const auto* p = reinterpret_cast<const unsigned char*>(xml.data());
    const unsigned char* const end = p + xml.size();
    char16_t* out = text.data();
    while (p < end) {
        uint64_t word = 0;
        if (static_cast<size_t>(end - p) >= kWord &&
            (std::memcpy(&word, p, kWord), (word & kHighBits) == 0)) {
            for (size_t k = 0; k < kWord; ++k)
                out[k] = p[k];
            out += kWord;
            p += kWord;
            continue;
        }
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        char32_t cp = 0;
        size_t length = 0;
        if (!DecodeSequence(p, end, cp, length))
            return Utf8::ToUtf16(xml);
        if (cp >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
        p += length;
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return text;
}

}  // namespace tovrel
