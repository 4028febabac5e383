// How deep definitions may nest: element levels in a definition file, and
// levels of template nodes below the report node (each of which becomes one
// element level of an output document). Real forms use a handful of
// levels; work and recursion over the template tree stay bounded by this
// number, well inside a 1 MB thread stack.
#pragma once

namespace tovrel {

inline constexpr int kMaxNesting = 256;

}  // namespace tovrel
