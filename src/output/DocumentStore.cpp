#include "output/DocumentStore.h"

#include <algorithm>
#include <cstddef>

#include <tovrel/platform/Utf8.h>

namespace tovrel {

namespace {

bool IsAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

// Mostly markup: runs of ASCII are widened as they are, and only the runs
// between them go through the decoder. A document is well-formed UTF-8
// (made by Utf8::FromUtf16), in which no character holds an ASCII byte, so
// cutting at ASCII bytes never cuts a character.
std::u16string StoredDocument::Utf16Xml() const {
    std::u16string text;
    text.reserve(xml.size());
    auto at = xml.begin();
    while (at != xml.end()) {
        const auto plainEnd = std::find_if_not(at, xml.end(), IsAscii);
        const size_t done = text.size();
        text.resize(done + static_cast<size_t>(plainEnd - at));
        std::copy(at, plainEnd, text.begin() + static_cast<std::ptrdiff_t>(done));
        at = plainEnd;
        const auto otherEnd = std::find_if(at, xml.end(), IsAscii);
        if (at != otherEnd)
            text += Utf8::ToUtf16(std::string_view(&*at, static_cast<size_t>(otherEnd - at)));
        at = otherEnd;
    }
    return text;
}

}  // namespace tovrel
