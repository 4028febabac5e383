// The characters of a value that the filing service refuses (the error
// HCD6023E), and the usual replacement of each where there is one:
// half-width katakana by full-width ones, № by No., a control character by
// nothing.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ToolLanguage.h"

namespace tovrel::cli {

struct RefusedCharacter {
    std::string character;    // UTF-8
    std::string replacement;  // UTF-8; empty when there is none or it is to be left out
    bool dropped = false;     // a control character: leave it out
};

namespace RefusedCharacters {

// The error of a cell that holds a character the service refuses.
inline constexpr const char* kCode = "HCD6023E";

// Each refused character of the UTF-8 value once, in order of appearance.
std::vector<RefusedCharacter> Of(std::string_view utf8);
// The value as HTML text, each refused character in a <mark>.
std::string MarkedHtml(std::string_view utf8);
// 「ｱ」→「ア」、「№」→「No.」 (or "ｱ" -> "ア", ...) for a hint.
std::string Describe(Language language, const std::vector<RefusedCharacter>& refused);

}  // namespace RefusedCharacters

}  // namespace tovrel::cli
