// File names as the file system compares them: exactly on Linux, without
// regard to case on Windows, where "A.xml" and "a.xml" name one file.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

// A pure function: any thread may call it.
namespace FileNameKey {

// Two names name the same file in one folder exactly when their keys
// are equal.
std::u16string Of(std::u16string_view name);

}  // namespace FileNameKey

}  // namespace tovrel
