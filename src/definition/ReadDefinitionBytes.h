// Reading a definition file whole, as bytes, for the parsers.
#pragma once

#include <cstdint>
#include <string>

#include "common/RunFailure.h"

namespace tovrel {

// The largest definition file read. Real ones hold tens of KB (the largest
// bundled one 19 KB); a file at every bound of DefinitionBounds (its items
// of a few dozen bytes each) stays within a few MB. A larger file is no
// definition and is refused before it is read, so that a file of any size
// (a comment of 200 MB, say) costs neither its reading nor its parsing.
inline constexpr uint64_t kMaxDefinitionBytes = uint64_t{4} * 1024 * 1024;

// The file's bytes up to the first zero byte. Throws RunFailure (with a
// debug-log line) when the file cannot be opened, sized or read, and when
// it is larger than kMaxDefinitionBytes (nothing of it is read); empty
// (logged) when no buffer for it can be had.
std::string ReadDefinitionBytes(const std::u16string& path);

}  // namespace tovrel
