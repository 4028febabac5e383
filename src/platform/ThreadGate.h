// A gate that threads wait at until it is opened once; opening it lets
// every waiter (and every later one) through. Built on a mutex and a
// condition variable: the C++ library's atomic waits (std::latch) can miss
// a wake-up on some Windows toolchains, which left a waiter blocked for
// ever.
#pragma once

#include <condition_variable>
#include <mutex>

namespace tovrel {

class ThreadGate {
public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Returns once Open has been called (at once if it has been).
    void Wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;  // guarded by mutex_
};

}  // namespace tovrel
