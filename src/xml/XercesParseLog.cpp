/*
 * Builds the message-and-position detail first and cuts it to the limit, then puts it after the
 * fixed first line, which the limit does not count.
 */
#include "xml/XercesParseLog.h"

#include <string>

#include <xercesc/sax/SAXParseException.hpp>

#include <tovrel/platform/Utf8.h>
#include "common/LogMessages.h"

namespace tovrel {

namespace {

void AppendNumber(std::u16string& text, long long number) {
    // Digits and a minus sign are ASCII, so each char widens to one UTF-16 unit.
    for (const char c : std::to_string(number))
        text += static_cast<char16_t>(c);
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

std::u16string XercesParseLog::Text(const XERCES_CPP_NAMESPACE::SAXParseException& e) {
    std::u16string detail;
    // A string cannot be assigned from null; without a message the detail is the position alone.
    if (e.getMessage() != nullptr)
        detail = e.getMessage();
    detail += u" (行番号: ";
    AppendNumber(detail, static_cast<int>(e.getLineNumber()));
    detail += u", 列番号: ";
    AppendNumber(detail, static_cast<int>(e.getColumnNumber()));
    detail += u')';
    if (detail.size() > kMaxDetailLength) {
        size_t keep = kMaxDetailLength;
        // With a high surrogate at index 1023, its partner at 1024 would be cut off, so 1023 units
        // stay.
        if (IsHighSurrogate(detail[keep - 1]))
            --keep;  // never half a character
        detail.resize(keep);
    }
    std::u16string text = Utf8::ToUtf16(logmsg::kUnexpected);
    text += u'\n';
    text += detail;
    return text;
}

}  // namespace tovrel
