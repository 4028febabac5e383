// Small facts and helpers a host of the library needs around a run: the
// trimming the runs apply to their arguments, the characters the filing
// service accepts, a file's size, the processors the process may use.
//
// Pure functions over constant tables or the file system's answer: any
// thread may call them. None throws.
//
// This header needs C++17 or later and includes no Windows or COM names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// The UTF-8 text without the blanks, ideographic spaces, tabs, CR, LF, FF
// and VT at both ends: the kind, version, folder and file a run is given
// are trimmed so before they are used.
[[nodiscard]] std::string Trimmed(std::string_view utf8);

// Whether the filing service accepts the UTF-16 code unit in a text (a
// character of two units is accepted when both are).
[[nodiscard]] bool IsFilingCharacter(char16_t unit);

// The size in bytes of the regular file the UTF-8 path names, when it can
// be opened for reading; nullopt otherwise (missing, a folder, refused).
[[nodiscard]] std::optional<uint64_t> ReadableFileSize(std::string_view utf8Path);

// The number of processors the process is allowed to use (its affinity,
// not all of the machine's); at least 1.
[[nodiscard]] size_t AvailableProcessors();

}  // namespace tovrel
