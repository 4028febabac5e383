// Number reading as the era and date checks need it: the C library's atoi
// rule for cells, and a "%d"-style scan for texts built from cells. Both
// saturate at the int range instead of overflowing.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrel {

// Pure functions: any thread may call them.
namespace CellNumber {

// Leading white space, an optional sign, decimal digits up to the first
// other character; 0 when there are no digits.
int Atoi(std::string_view text);
// Reads one number at text[pos] by the same rule and moves pos past it.
// False (pos unchanged) when no digit follows the optional sign.
bool Scan(std::string_view text, size_t& pos, int& value);

}  // namespace CellNumber

}  // namespace tovrel
