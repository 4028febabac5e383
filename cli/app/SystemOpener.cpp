#include "SystemOpener.h"

#include <thread>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace tovrel::cli {

bool SystemOpener::Open(const std::string& target) {
#ifdef _WIN32
    // Windows: ShellExecuteW with the wide name (the win build adds it).
    (void)target;
    return false;
#else
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener may stay until the program it started ends; it is waited
    // for on a thread of its own, so that it leaves no zombie.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
#endif
}

}  // namespace tovrel::cli
