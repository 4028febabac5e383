/*
 * Turns decimal text into an int in one forward pass, with Atoi as a thin wrapper that starts Scan
 * at 0 and maps failure to 0.
 */
#include "validation/CellNumber.h"

#include <climits>

namespace tovrel {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int CellNumber::Atoi(std::string_view text) {
    size_t pos = 0;
    int value = 0;
    return Scan(text, pos, value) ? value : 0;
}

bool CellNumber::Scan(std::string_view text, size_t& pos, int& value) {
    // Works on a copy, so a failing return leaves the caller's pos and value untouched.
    size_t p = pos;
    while (p < text.size() && IsSpace(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    if (p >= text.size() || !IsDigit(text[p]))
        return false;
    // Accumulated in 64 bits and clamped, so that a long run of digits
    // cannot overflow.
    long long magnitude = 0;
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    for (; p < text.size() && IsDigit(text[p]); ++p) {
        // Once the limit is reached, further digits are consumed but not added, so pos still lands
        // after the whole run.
        if (magnitude < kLimit)
            magnitude = magnitude * 10 + (text[p] - '0');
    }
    if (negative) {
        // INT_MIN's magnitude, 2147483648, equals kLimit and does not fit a positive int.
        value = magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
    } else {
        value = magnitude >= INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    }
    pos = p;
    return true;
}

}  // namespace tovrel
