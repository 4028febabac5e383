// The worker threads of the component that are still alive, process-wide.
// Workers run detached, so whoever must not end before them (the unload
// check of an in-process server, a tool's main, a test) waits here.
#pragma once

#include <chrono>
#include <cstddef>

namespace tovrel {

class WorkerCount {
public:
    // A worker is about to start / has finished its last use of the component.
    static void Enter();
    static void Leave();

    static size_t Live();
    // Blocks until no worker is alive.
    static void WaitUntilNone();
    // As above with a time limit; true when none is alive.
    static bool WaitUntilNone(std::chrono::milliseconds timeout);
};

}  // namespace tovrel
