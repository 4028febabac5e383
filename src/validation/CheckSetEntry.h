// The built-in check sets that the pipeline applies to the arguments of an
// interface call: constant entries, each one item for the factory.
#pragma once

#include <cstdint>
#include <span>

namespace tovrel {

struct CheckSetEntry {
    int32_t column;  // -1: no column
    const char16_t* keyword;
    const char16_t* value;
    const char16_t* min;
    const char16_t* max;
    int32_t secondColumn;
    const char16_t* secondKeyword;  // empty: no second item
    const char16_t* secondValue;
    const char16_t* secondMin;
    const char16_t* secondMax;
    int32_t messageNo;  // for the first item; the second gets 0

    // The entries of a set, in order; empty for an undefined set number
    // (5, 7 and everything outside 1 to 11).
    static std::span<const CheckSetEntry> OfSet(int setNumber);
};

}  // namespace tovrel
