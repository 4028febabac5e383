// Appending records to a log file that other processes may append to at the
// same time.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

// Any thread may append; callers that need whole records serialise
// themselves (the debug log does).
namespace AppendOnlyFile {

// Appends bytes to the file at path (the system's 8-bit name; on Windows
// UTF-8, passed to the wide-character calls) with one write, creating the
// file for its owner only when it is missing. A symbolic link (reparse
// point) in the file's place is never followed. False when the file cannot
// be opened or written.
bool Append(const std::string& path, std::string_view bytes);

}  // namespace AppendOnlyFile

}  // namespace tovrel
