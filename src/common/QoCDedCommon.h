// Shared text, file and date helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

class QoCDedCommon {
public:
    virtual ~QoCDedCommon() = default;

    // Code page 932 <-> UTF-16 (see CodePage932 for unmappable input).
    static std::u16string ConvToWide(std::string_view ansi);
    static std::string ConvToAnsi(std::u16string_view wide);

    // Removes blanks, ideographic spaces, tabs, CR, LF, FF and VT at both ends.
    static std::u16string TrimText(const char16_t* text);  // empty for null
    static std::u16string TrimText(std::u16string_view text);
    // The same on code page 932 text, on whole characters (0x81 0x40 is the
    // ideographic space; a trail byte is never taken for a trim character).
    static std::string TrimTextAnsi(const char* text);  // empty for null
    static std::string TrimTextAnsi(std::string_view text);
    // The trimmed part of the text, without copying (same rules as above).
    static std::u16string_view TrimView(std::u16string_view text);
    static std::string_view TrimAnsiView(std::string_view text);

    // Appends text[0, count) with & < > " ' escaped.
    static void AppendXmlEscaped(std::u16string_view text, size_t count, std::u16string& target);
    static void AppendXmlEscaped(std::u16string_view text, std::u16string& target);
    static void AppendXmlEscapedAnsi(std::string_view ansi, std::u16string& target);

    // 1 when written, 0 when the file cannot be created or written.
    static int WriteFileBytes(const std::u16string& path, const void* buffer, size_t count);

    // Current local date and/or time with Windows pictures; null skips a
    // part; withMilliseconds appends "%03d" milliseconds.
    static std::string GetDateTimeText(const char* datePicture, const char* timePicture,
                                       bool withMilliseconds);

    // "yyyyMMdd..." -> "yyyy-MM-dd"; throws int -1 (after logging) for
    // texts shorter than six characters.
    static std::u16string convDateToSakuseiDay(const std::u16string& stamp);
    // prefix + stamp[2, 16) + counter "%03d", unique within the process;
    // throws int -1 (after logging) for stamps shorter than two characters.
    static std::u16string convDateToID(const std::u16string& prefix, const std::u16string& stamp);
};

}  // namespace tovrel
