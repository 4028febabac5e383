// Checks the shape of generated texts: in a shape '9' stands for any
// decimal digit and every other character for itself.
#pragma once

#include <string_view>

namespace tovrel::test {

inline bool HasShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '9' ? !digit : text[i] != shape[i])
            return false;
    }
    return true;
}

// The local time stamp of a debug-log record header.
inline constexpr std::string_view kLogStampShape = "9999-99-9999:99:99";

}  // namespace tovrel::test
