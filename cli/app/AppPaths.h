// Paths the page names (save as, convert into), checked as the tool checks
// the names it is given: UTF-8, no NUL or other control character; a
// relative name is taken from the folder of the file being worked on.
//
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovrel::cli {

class AppPaths {
public:
    // The path of a UTF-8 name; nothing when the name is empty, not UTF-8 or
    // holds a control character.
    static std::optional<std::filesystem::path> Checked(const std::string& name,
                                                        const std::filesystem::path& base);
    // A path as UTF-8, for the page.
    static std::string Utf8(const std::filesystem::path& path);
    // The first of name, name-2, name-3, ... (before the extension) that does
    // not exist in the folder.
    static std::filesystem::path Unused(const std::filesystem::path& folder,
                                        const std::string& stem, const std::string& extension);
};

}  // namespace tovrel::cli
