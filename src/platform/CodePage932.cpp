#include <tovrel/platform/CodePage932.h>

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>

namespace tovrel {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Marks a pair whose second byte cannot follow a lead byte.
constexpr char16_t kInvalidTrail = 0;

bool IsTrailByte(unsigned b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Encoding prefers, among byte sequences that decode to the same character:
// the JIS X 0208 rows, then the NEC row 13, then the IBM extensions, and the
// NEC-selected IBM extensions last (this is the choice the Windows table makes).
int EncodingRank(uint16_t code) {
    const unsigned lead = code >> 8;
    if (lead == 0xED || lead == 0xEE)
        return 3;
    if (lead >= 0xFA && lead <= 0xFC)
        return 2;
    if (lead == 0x87)
        return 1;
    return 0;
}

struct Tables {
    std::array<char16_t, 256> single{};
    std::array<char16_t, 65536> pair{};  // index lead << 8 | trail
    // 0: not representable; below 0x100: one byte; otherwise two bytes.
    std::array<uint16_t, 65536> encode{};

    Tables() {
        BuildDecoding();
        ApplyWindowsFacts();
        BuildEncoding();
    }

    // Decodes bytes with the C library; U+FFFD when it refuses them.
    static char16_t DecodeWithIconv(iconv_t cd, const unsigned char* bytes, size_t count) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            return kReplacement;
        char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
        unsigned char out[8] = {};
        char* inPtr = in;
        size_t inLeft = count;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2)
            return kReplacement;  // refused, or more than one UTF-16 unit
        return static_cast<char16_t>(out[0] << 8 | out[1]);
    }

    void BuildDecoding() {
        iconv_t cd = iconv_open("UTF-16BE", "CP932");
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned char byte = static_cast<unsigned char>(b);
            single[b] =
                CodePage932::IsLeadByte(byte) ? kReplacement : DecodeWithIconv(cd, &byte, 1);
        }
        for (unsigned lead = 0; lead < 256; ++lead) {
            if (!CodePage932::IsLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                char16_t& slot = pair[lead << 8 | trail];
                if (!IsTrailByte(trail)) {
                    slot = kInvalidTrail;
                    continue;
                }
                const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                                static_cast<unsigned char>(trail)};
                slot = DecodeWithIconv(cd, bytes, 2);
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }

    // Points where the Windows table is fixed whatever the C library says.
    void ApplyWindowsFacts() {
        for (unsigned b = 0; b < 0x80; ++b)
            single[b] = static_cast<char16_t>(b);
        for (unsigned b = 0xA1; b <= 0xDF; ++b)
            single[b] = static_cast<char16_t>(0xFF61 + b - 0xA1);
        for (unsigned b : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu})
            single[b] = kReplacement;
        // User-defined area: 188 code points per lead byte, in byte order.
        char16_t next = 0xE000;
        for (unsigned lead = 0xF0; lead <= 0xF9; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (IsTrailByte(trail))
                    pair[lead << 8 | trail] = next++;
        static constexpr struct {
            uint16_t code;
            char16_t ch;
        } kFixed[] = {
            {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D},
            {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x8740, 0x2460},
            {0x8754, 0x2160}, {0xFA40, 0x2170}, {0xED40, 0x7E8A},
        };
        for (const auto& f : kFixed)
            pair[f.code] = f.ch;
    }

    void Offer(char16_t ch, uint16_t code) {
        if (ch == kReplacement || ch == kInvalidTrail)
            return;
        uint16_t& slot = encode[ch];
        if (slot == 0 || EncodingRank(code) < EncodingRank(slot))
            slot = code;
    }

    void BuildEncoding() {
        for (unsigned b = 1; b < 256; ++b)
            if (!CodePage932::IsLeadByte(static_cast<unsigned char>(b)))
                Offer(single[b], static_cast<uint16_t>(b));
        for (unsigned code = 0x8100; code <= 0xFCFF; ++code)
            if (CodePage932::IsLeadByte(static_cast<unsigned char>(code >> 8)))
                Offer(pair[code], static_cast<uint16_t>(code));
    }
};

const Tables& GetTables() {
    static const std::unique_ptr<const Tables> tables = std::make_unique<const Tables>();
    return *tables;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

bool CodePage932::IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool CodePage932::IsAscii(std::string_view ansi) {
    for (const char c : ansi) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::u16string CodePage932::ToWide(std::string_view ansi) {
    std::u16string out;
    ToWide(ansi, out);
    return out;
}

void CodePage932::ToWide(std::string_view ansi, std::u16string& out) {
    const Tables& t = GetTables();
    out.resize(ansi.size());
    char16_t* dst = out.data();
    const auto* src = reinterpret_cast<const unsigned char*>(ansi.data());
    const size_t n = ansi.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
        } else if (IsLeadByte(b)) {
            if (i + 1 >= n) {
                *dst++ = kReplacement;  // a lead byte cut off at the end
                ++i;
                continue;
            }
            const unsigned char trail = src[i + 1];
            const char16_t c = t.pair[b << 8 | trail];
            if (c == kInvalidTrail || (c == kReplacement && trail < 0x80)) {
                // The lead byte alone is invalid; the next byte starts a
                // character of its own, so a delimiter or an ASCII letter
                // after a broken lead byte is never swallowed.
                *dst++ = kReplacement;
                ++i;
            } else {
                *dst++ = c;
                i += 2;
            }
        } else {
            *dst++ = t.single[b];
            ++i;
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

std::string CodePage932::ToAnsi(std::u16string_view wide) {
    std::string out;
    ToAnsi(wide, out);
    return out;
}

void CodePage932::ToAnsi(std::u16string_view wide, std::string& out) {
    const Tables& t = GetTables();
    out.resize(wide.size() * 2);
    char* dst = out.data();
    const size_t n = wide.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = wide[i];
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // No character outside the basic plane is in the code page; a
            // pair is one character and becomes one '?'.
            if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(wide[i + 1]))
                ++i;
            *dst++ = '?';
            continue;
        }
        const uint16_t code = t.encode[c];
        if (code == 0) {
            *dst++ = '?';
        } else if (code < 0x100) {
            *dst++ = static_cast<char>(code);
        } else {
            *dst++ = static_cast<char>(code >> 8);
            *dst++ = static_cast<char>(code & 0xFF);
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

size_t CodePage932::AnsiSize(std::u16string_view wide) {
    const Tables& t = GetTables();
    size_t size = 0;
    const size_t n = wide.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = wide[i];
        if (c < 0x80) {
            ++size;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(wide[i + 1]))
                ++i;
            ++size;  // one '?'
        } else {
            size += t.encode[c] >= 0x100 ? 2 : 1;  // unmapped: one '?'
        }
    }
    return size;
}

}  // namespace tovrel
