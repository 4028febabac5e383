// Opens an address or a folder with the system's own opener (xdg-open;
// the shell's association on Windows), started directly with the name as
// one argument: never through a shell, which would read the name.
//
// Stateless; any thread.
#pragma once

#include <string>

namespace tovrel::cli {

class SystemOpener {
public:
    // False when the opener could not be started.
    static bool Open(const std::string& target);
};

}  // namespace tovrel::cli
