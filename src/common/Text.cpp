#include "common/Text.h"

#include <tovrel/platform/CodePage932.h>

namespace tovrel {

namespace {

bool IsTrimUnit(char16_t c) {
    return c == u' ' || c == u'\u3000' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' ||
           c == u'\v';
}

bool IsTrimByte(unsigned char b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == '\v';
}

bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length of the character at text[i]: two for a lead byte with a valid
// trail byte, else one (the same steps the code page conversion takes).
size_t CharLength(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (CodePage932::IsLeadByte(b) && i + 1 < text.size() &&
        IsTrailByte(static_cast<unsigned char>(text[i + 1])))
        return 2;
    return 1;
}

bool IsAnsiTrimChar(std::string_view text, size_t i, size_t length) {
    if (length == 1)
        return IsTrimByte(static_cast<unsigned char>(text[i]));
    return static_cast<unsigned char>(text[i]) == 0x81 &&
           static_cast<unsigned char>(text[i + 1]) == 0x40;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::u16string_view TrimView(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimUnit(text[begin]))
        ++begin;
    while (end > begin && IsTrimUnit(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view TrimAnsiView(std::string_view text) {
    // From the start every step lands on a character boundary.
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t length = CharLength(text, begin);
        if (!IsAnsiTrimChar(text, begin, length))
            break;
        begin += length;
    }
    // A single-byte trim character can never be the second byte of a
    // character, so those are taken off the end directly. Only 0x81 0x40 at
    // the end is ambiguous (0x88 0x81 0x40 is a character and '@'): then the
    // remaining characters are walked from the start, once.
    size_t end = text.size();
    while (end > begin) {
        if (IsTrimByte(static_cast<unsigned char>(text[end - 1]))) {
            --end;
            continue;
        }
        if (end - begin >= 2 && static_cast<unsigned char>(text[end - 2]) == 0x81 &&
            text[end - 1] == 0x40) {
            size_t lastKept = begin;
            for (size_t i = begin; i < end;) {
                const size_t length = CharLength(text, i);
                if (!IsAnsiTrimChar(text, i, length))
                    lastKept = i + length;
                i += length;
            }
            end = lastKept;
        }
        break;
    }
    return text.substr(begin, end - begin);
}

std::u16string TrimText(const char16_t* text) {
    if (text == nullptr)
        return std::u16string();
    return std::u16string(TrimView(std::u16string_view(text)));
}

std::u16string TrimText(std::u16string_view text) {
    return std::u16string(TrimView(text));
}

std::string TrimTextAnsi(const char* text) {
    if (text == nullptr)
        return std::string();
    return std::string(TrimAnsiView(std::string_view(text)));
}

std::string TrimTextAnsi(std::string_view text) {
    return std::string(TrimAnsiView(text));
}

void AppendXmlEscaped(std::u16string_view text, size_t count, std::u16string& target) {
    if (count > text.size())
        count = text.size();
    size_t i = 0;
    while (i < count) {
        const char16_t c = text[i];
        switch (c) {
            case u'"':
                target += u"&quot;";
                break;
            case u'&':
                target += u"&amp;";
                break;
            case u'\'':
                target += u"&apos;";
                break;
            case u'<':
                target += u"&lt;";
                break;
            case u'>':
                target += u"&gt;";
                break;
            default:
                target.push_back(c);
                // A surrogate pair is one character: never cut it in two.
                if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                    target.push_back(text[i + 1]);
                    ++i;
                }
                break;
        }
        ++i;
    }
}

void AppendXmlEscaped(std::u16string_view text, std::u16string& target) {
    AppendXmlEscaped(text, text.size(), target);
}

void AppendXmlEscapedAnsi(std::string_view ansi, std::u16string& target) {
    AppendXmlEscaped(CodePage932::ToWide(ansi), target);
}

}  // namespace tovrel
