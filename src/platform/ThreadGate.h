// A gate that threads wait at until it is opened once; opening it lets
// every waiter (and every later one) through. Built on a mutex and a
// condition variable: the C++ library's atomic waits (std::latch) can miss
// a wake-up on some Windows toolchains, which left a waiter blocked for
// ever.
#pragma once

#include <condition_variable>

#include "platform/Mutex.h"

namespace tovrel {

// Any thread may open it or wait at it.
class ThreadGate {
public:
    void Open() TOVREL_EXCLUDES(mutex_) {
        {
            MutexLock lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Returns once Open has been called (at once if it has been).
    void Wait() TOVREL_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        while (!open_)
            lock.Wait(opened_);
    }

private:
    Mutex mutex_;
    std::condition_variable opened_;
    bool open_ TOVREL_GUARDED_BY(mutex_) = false;
};

}  // namespace tovrel
