// The language of what the tool adds to the component's messages: labels,
// summaries, notes and hints. The messages of the error table stay as they
// are in either language.
#pragma once

namespace tovrel::cli {

enum class Language { kJapanese, kEnglish };

// The text in the language; both texts are the tool's own constants.
constexpr const char* Say(Language language, const char* japanese, const char* english) {
    return language == Language::kJapanese ? japanese : english;
}

}  // namespace tovrel::cli
