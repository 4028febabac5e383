// Reading a definition file whole, as bytes, for the parsers.
#pragma once

#include <string>

#include "common/RunFailure.h"

namespace tovrel {

// The file's bytes up to the first zero byte. Throws RunFailure (with a
// debug-log line) when the file cannot be opened, sized or read; empty
// (logged) when no buffer for it can be had.
std::string ReadDefinitionBytes(const std::u16string& path);

}  // namespace tovrel
