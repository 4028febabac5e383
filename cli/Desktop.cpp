#include "Desktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace tovrel::cli {

namespace {

// The desktop's opener, found through PATH.
constexpr const char* kOpener = "xdg-open";

}  // namespace

bool Desktop::Open(const std::string& file) {
    std::string opener(kOpener);
    std::string name(file);
    std::vector<char*> argv{opener.data(), name.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, kOpener, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Desktop::HoldOwnConsole(const std::string& /*prompt*/) {
    // A terminal stays open after its programs end.
}

}  // namespace tovrel::cli
