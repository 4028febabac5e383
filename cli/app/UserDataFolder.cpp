/*
 * Finds the app's data folder from the environment and makes a named subfolder in it. The base is
 * made and restricted first, then the subfolder; a failure at either step gives no path.
 */
#include "UserDataFolder.h"

#include <cstdlib>
#include <system_error>

namespace tovrel::cli {

namespace {

std::optional<std::filesystem::path> Base() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local != '\0')
        return std::filesystem::path(local) / "Tovrel";
#else
    // Only an absolute path counts: an unset, empty or relative XDG_DATA_HOME falls through to
    // HOME, and a HOME of that kind yields nothing.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return std::filesystem::path(data) / "tovrel";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "tovrel";
#endif
    return std::nullopt;
}

// Makes the folder (and its parents as the system makes them) and leaves it
// to its owner alone.
bool MakeOwnerOnly(const std::filesystem::path& folder) {
    std::error_code ec;
    // The returned bool is false for a folder that already exists, so success is judged by ec and
    // the directory test.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return !ec;
}

}  // namespace

std::optional<std::filesystem::path> UserDataFolder::Sub(const char* name) {
    const std::optional<std::filesystem::path> base = Base();
    if (!base || !MakeOwnerOnly(*base) || !MakeOwnerOnly(*base / name))
        return std::nullopt;
    return *base / name;
}

}  // namespace tovrel::cli
