/*
 * Escapes text for HTML in a single pass over its bytes; Escape is Append onto an empty string.
 */
#include "HtmlText.h"

namespace tovrel::cli {

std::string HtmlText::Escape(std::string_view text) {
    std::string out;
    Append(out, text);
    return out;
}

void HtmlText::Append(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they pass through unchanged.
    // Escaping twice shows: &amp; becomes &amp;amp;.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace tovrel::cli
