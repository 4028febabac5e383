// Conversion of a code page 932 cell to UTF-16 for the character tests,
// into buffers kept per thread so that checking a record allocates nothing
// once they have grown to the longest cell seen. Several items of a column
// look at the same cell one after the other, so the last conversion is
// kept and reused for the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/CodePage932.h"

namespace tovrel {

// The returned text stays valid until the next call on the same thread.
inline const std::u16string& ToWideCell(std::string_view cell) {
    thread_local std::string source;
    thread_local std::u16string buffer;
    thread_local bool converted = false;
    if (!converted || source != cell) {
        converted = false;
        CodePage932::ToWide(cell, buffer);
        source.assign(cell);
        converted = true;
    }
    return buffer;
}

// Code page 932 maps the bytes below 0x80 to the same UTF-16 units, so such
// a cell can be tested without conversion.
inline bool IsAsciiCell(std::string_view cell) {
    for (const char c : cell) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace tovrel
