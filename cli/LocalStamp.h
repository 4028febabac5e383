// The local time now as text, for what the tool and the app stamp with a
// time of their own (the report's note, a conversion folder's name).
//
// Any thread may call it.
#pragma once

#include <string>

namespace tovrel::cli::LocalStamp {

// The local time now, formatted with strftime's format (at most 63
// characters of result; empty when it would be longer).
std::string Now(const char* format);

}  // namespace tovrel::cli::LocalStamp
