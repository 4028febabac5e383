// The worker threads of the component that are still alive, process-wide.
// Workers run detached from their callers, so whoever must not end before
// them (the unload check of an in-process server, a tool's main, a test)
// waits here.
//
// A worker has not ended when it leaves its last use of the component:
// after Leave its thread still runs the exit of the thread, in which the C
// library calls the destructors of thread-local state, the XML library's
// and its network layer's (TLS library) included. A process that ended
// during that exit would run its own clean-up of the same libraries at the
// same time (a double free of the TLS library's per-thread state was seen
// in exactly that race). So Leave hands the worker's thread over, and
// WaitUntilNone returns only after every handed-over thread has ended
// (joined).
//
// Any thread may call every function.
#pragma once

#include <chrono>
#include <cstddef>
#include <thread>

namespace tovrel {

namespace WorkerCount {

// A worker is about to start. Joins the threads of workers that have
// left meanwhile, so that they do not pile up in a host that never
// waits.
void Enter();
// The calling worker has finished its last use of the component; self
// is its own thread (may be empty), joined later by whoever waits.
void Leave(std::thread self);

size_t Live();
// True when no worker is alive and every thread that left has ended;
// joins the threads that left (they are at most in their exit, which
// takes no lock of the component). The unload check of an in-process
// server asks this: the code that a thread runs in its exit is the
// module's own until the thread has ended.
bool AllEnded();
// Blocks until no worker is alive and every thread that left has ended.
void WaitUntilNone();
// As above with a time limit; true when none is alive (the threads that
// left are then joined too).
bool WaitUntilNone(std::chrono::milliseconds timeout);

}  // namespace WorkerCount

}  // namespace tovrel
