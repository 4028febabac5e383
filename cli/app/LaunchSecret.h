// The secret of one launch of the app: 32 bytes from the system's
// cryptographic random source, as 64 hexadecimal digits. Never logged: it
// appears only in the address the tool opens (and prints with
// --no-browser, for the clerk to open).
#pragma once

#include <optional>
#include <string>

namespace tovrel::cli {

class LaunchSecret {
public:
    static constexpr size_t kBytes = 32;

    // Nothing when the system's random source cannot be read.
    static std::optional<std::string> Make();
};

}  // namespace tovrel::cli
