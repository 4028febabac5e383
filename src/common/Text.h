// Text helpers shared by every layer: trimming and XML escaping, on UTF-16
// and on code page 932 text. Pure functions: any thread may call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel {

// Removes blanks, ideographic spaces, tabs, CR, LF, FF and VT at both ends.
std::u16string TrimText(const char16_t* text);  // empty for null
std::u16string TrimText(std::u16string_view text);
// The same on code page 932 text, on whole characters (0x81 0x40 is the
// ideographic space; a trail byte is never taken for a trim character).
std::string TrimTextAnsi(const char* text);  // empty for null
std::string TrimTextAnsi(std::string_view text);
// The trimmed part of the text, without copying (same rules as above).
std::u16string_view TrimView(std::u16string_view text);
std::string_view TrimAnsiView(std::string_view text);

// Appends text[0, count) with & < > " ' escaped.
void AppendXmlEscaped(std::u16string_view text, size_t count, std::u16string& target);
void AppendXmlEscaped(std::u16string_view text, std::u16string& target);
void AppendXmlEscapedAnsi(std::string_view ansi, std::u16string& target);

}  // namespace tovrel
