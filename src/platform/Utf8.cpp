#include <tovrel/platform/Utf8.h>

#include <cstdint>
#include <cstring>

namespace tovrel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendUtf16(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at text[pos]; advances pos past what it used.
// A malformed sequence uses only its first byte (or its valid prefix) and
// yields U+FFFD, so that the following bytes are read afresh.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        if (i >= text.size()) {
            pos = i;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) {
            pos = i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

}  // namespace

namespace {

// True when the four units from p on are all below U+0080. Documents are
// mostly tags: this lets the loops below take them four at a time.
bool FourAscii(const char16_t* p) {
    uint64_t units;
    std::memcpy(&units, p, sizeof(units));
    return (units & 0xFF80FF80FF80FF80ull) == 0;
}

}  // namespace

size_t Utf8::LengthFromUtf16(std::u16string_view text) {
    size_t length = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        while (i + 4 <= text.size() && FourAscii(text.data() + i)) {
            length += 4;
            i += 4;
        }
        if (i == text.size())
            break;
        const char16_t c = text[i];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;  // the rest of the plane, and U+FFFD for a lone surrogate
        }
    }
    return length;
}

// Sized exactly first, then written through a pointer: documents of many
// megabytes go through here once per written file.
std::string Utf8::FromUtf16(std::u16string_view text) {
    std::string out(LengthFromUtf16(text), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    for (size_t i = 0; i < text.size(); ++i) {
        while (i + 4 <= text.size() && FourAscii(text.data() + i)) {
            for (int k = 0; k < 4; ++k)
                *p++ = static_cast<unsigned char>(text[i + k]);
            i += 4;
        }
        if (i == text.size())
            break;
        char32_t cp = text[i];
        if (cp < 0x80) {
            *p++ = static_cast<unsigned char>(cp);
            continue;
        }
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            cp = kReplacement;
        }
        if (cp < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

size_t Utf8::SequenceLength(std::string_view text, size_t pos) {
    size_t end = pos;
    // The decoder's replacement character stands for an invalid sequence,
    // unless the text holds that character itself.
    if (DecodeUtf8(text, end) == kReplacement && text.substr(pos, end - pos) != "\xEF\xBF\xBD")
        return 0;
    return end - pos;
}

bool Utf8::IsValid(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = SequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::u16string Utf8::ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out.push_back(b);
            ++pos;
        } else {
            AppendUtf16(DecodeUtf8(text, pos), out);
        }
    }
    return out;
}

}  // namespace tovrel
