// Values the tool quotes on a terminal line (a cell of the file, an
// argument), made safe to show: a control character would move the
// cursor, clear the screen or set the title, so each shows as U+XXXX, as
// the hints show refused characters; bytes that are not UTF-8 show as
// replacement characters.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrel::cli {

namespace TerminalText {

// The text with every C0 and C1 control character and DEL as U+XXXX.
std::string Shown(std::string_view text);

}  // namespace TerminalText

}  // namespace tovrel::cli
