// The user's own data folder of the app, for what must outlive a launch
// (the journal of edits): $XDG_DATA_HOME/tovrel, else
// ~/.local/share/tovrel; %LOCALAPPDATA%\Tovrel on Windows. Made on first
// use, for the owner alone (0700), and made so again if it was not.
//
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace tovrel::cli {

class UserDataFolder {
public:
    // The folder's subfolder (made, owner-only); nothing when the
    // environment names no home or the folder cannot be made.
    static std::optional<std::filesystem::path> Sub(const char* name);
};

}  // namespace tovrel::cli
