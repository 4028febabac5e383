// Code page 932 through the system's conversions. Invalid and unmapped
// input is treated as the component expects on every system: an invalid
// byte sequence becomes U+FFFD (one per broken character, a broken lead
// byte alone), a character the code page cannot represent becomes '?'.
#include <climits>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/win/WindowsHeaders.h>

namespace tovrel {

namespace {

constexpr UINT kCodePage = 932;
constexpr char16_t kReplacement = u'\xFFFD';

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// One character (one or two bytes) strictly, or nothing.
bool DecodeStrict(const char* bytes, int count, char16_t& out) {
    wchar_t wide[2];
    const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, count, wide, 2);
    if (n != 1)
        return false;
    out = static_cast<char16_t>(wide[0]);
    return true;
}

// The text holds an invalid sequence: character by character.
void ToWideSlow(std::string_view ansi, std::u16string& out) {
    out.clear();
    out.reserve(ansi.size());
    size_t i = 0;
    while (i < ansi.size()) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        char16_t c = kReplacement;
        if (b < 0x80) {
            c = b;
            ++i;
        } else if (CodePage932::IsLeadByte(b) && i + 1 < ansi.size() &&
                   DecodeStrict(ansi.data() + i, 2, c)) {
            i += 2;
        } else if (CodePage932::IsLeadByte(b) || !DecodeStrict(ansi.data() + i, 1, c)) {
            // A lead byte alone is invalid; the next byte starts a character
            // of its own, so a delimiter after a broken lead byte stays.
            c = kReplacement;
            ++i;
        } else {
            ++i;
        }
        out.push_back(c);
    }
}

// Bytes of a run without surrogates: converted into out, or only counted
// when out is null.
size_t RunToAnsi(std::u16string_view wide, std::string* out) {
    if (wide.empty())
        return 0;
    const auto* src = reinterpret_cast<const wchar_t*>(wide.data());
    const int count = static_cast<int>(wide.size());
    if (out == nullptr) {
        const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, src, count, nullptr, 0,
                                          "?", nullptr);
        return static_cast<size_t>(n > 0 ? n : 0);
    }
    const size_t start = out->size();
    out->resize(start + wide.size() * 2);
    const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, src, count,
                                      out->data() + start, count * 2, "?", nullptr);
    out->resize(start + static_cast<size_t>(n > 0 ? n : 0));
    return static_cast<size_t>(n > 0 ? n : 0);
}

// Longest run handed to the system in one call (its lengths are int).
constexpr size_t kMaxRun = INT_MAX / 2;

// Converts (out given) or counts (out null) the whole text.
size_t WideToAnsi(std::u16string_view wide, std::string* out) {
    size_t size = 0;
    size_t i = 0;
    while (i < wide.size()) {
        size_t end = i;
        while (end < wide.size() && end - i < kMaxRun && !IsSurrogate(wide[end]))
            ++end;
        size += RunToAnsi(wide.substr(i, end - i), out);
        i = end;
        if (i < wide.size() && IsSurrogate(wide[i])) {
            // No character outside the basic plane is in the code page; a
            // pair is one character and becomes one '?'.
            if (wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] <= 0xDFFF)
                ++i;
            if (out != nullptr)
                out->push_back('?');
            ++size;
            ++i;
        }
    }
    return size;
}

}  // namespace

std::u16string CodePage932::ToWide(std::string_view ansi) {
    std::u16string out;
    ToWide(ansi, out);
    return out;
}

void CodePage932::ToWide(std::string_view ansi, std::u16string& out) {
    if (ansi.empty()) {
        out.clear();
        return;
    }
    if (ansi.size() <= kMaxRun) {
        out.resize(ansi.size());
        const int n = MultiByteToWideChar(
            kCodePage, MB_ERR_INVALID_CHARS, ansi.data(), static_cast<int>(ansi.size()),
            reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
        if (n > 0) {
            out.resize(static_cast<size_t>(n));
            return;
        }
    }
    ToWideSlow(ansi, out);
}

std::string CodePage932::ToAnsi(std::u16string_view wide) {
    std::string out;
    ToAnsi(wide, out);
    return out;
}

void CodePage932::ToAnsi(std::u16string_view wide, std::string& out) {
    out.clear();
    WideToAnsi(wide, &out);
}

size_t CodePage932::AnsiSize(std::u16string_view wide) {
    return WideToAnsi(wide, nullptr);
}

bool CodePage932::IsLeadByte(unsigned char b) {
    return IsDBCSLeadByteEx(kCodePage, b) != 0;
}

bool CodePage932::IsAscii(std::string_view ansi) {
    for (const char c : ansi) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace tovrel
