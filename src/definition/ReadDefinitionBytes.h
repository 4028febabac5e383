// Reading a definition file whole, as bytes, for the parsers.
#pragma once

#include <string>

namespace tovrel {

// The file's bytes up to the first zero byte. Throws int -1 (after a
// debug-log line) when the file cannot be opened, sized or read.
std::string ReadDefinitionBytes(const std::u16string& path);

}  // namespace tovrel
