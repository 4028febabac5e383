#include <tovrel/component/WorkerCount.h>

#include <chrono>
#include <condition_variable>
#include <utility>
#include <vector>

#include "platform/Mutex.h"

namespace tovrel {

namespace {

struct Counter {
    Mutex mutex;
    std::condition_variable none;  // notified when live drops to 0
    size_t live TOVREL_GUARDED_BY(mutex) = 0;
    std::vector<std::thread> left TOVREL_GUARDED_BY(mutex);  // threads still to join

    // At the end of the process: the threads that left are at most in
    // their exit; wait for it rather than end them (or the process) early.
    ~Counter() {
#ifdef _WIN32
        // Here under the loader lock, which a thread needs to end.
        for (std::thread& t : left)
            t.detach();
#else
        JoinAll(TakeLeft());
#endif
    }

    std::vector<std::thread> TakeLeft() {
        MutexLock lock(mutex);
        return std::exchange(left, {});
    }

    static void JoinAll(std::vector<std::thread> threads) {
        for (std::thread& t : threads) {
            if (t.get_id() == std::this_thread::get_id())
                t.detach();  // a thread cannot wait for its own end
            else if (t.joinable())
                t.join();
        }
    }
};

Counter& State() {
    static Counter counter;
    return counter;
}

}  // namespace

void WorkerCount::Enter() {
    Counter& c = State();
    Counter::JoinAll(c.TakeLeft());
    MutexLock lock(c.mutex);
    ++c.live;
}

void WorkerCount::Leave(std::thread self) {
    Counter& c = State();
    MutexLock lock(c.mutex);
    if (self.joinable()) {
        try {
            c.left.push_back(std::move(self));
        } catch (...) {
            self.detach();  // no room to keep it: the old way, unjoined
        }
    }
    if (c.live > 0 && --c.live == 0)
        c.none.notify_all();
}

size_t WorkerCount::Live() {
    Counter& c = State();
    MutexLock lock(c.mutex);
    return c.live;
}

bool WorkerCount::AllEnded() {
    Counter& c = State();
    Counter::JoinAll(c.TakeLeft());
    MutexLock lock(c.mutex);
    // A worker that left meanwhile is joined by the next call.
    return c.live == 0 && c.left.empty();
}

void WorkerCount::WaitUntilNone() {
    Counter& c = State();
    {
        MutexLock lock(c.mutex);
        while (c.live != 0)
            lock.Wait(c.none);
    }
    Counter::JoinAll(c.TakeLeft());
}

bool WorkerCount::WaitUntilNone(std::chrono::milliseconds timeout) {
    Counter& c = State();
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        MutexLock lock(c.mutex);
        while (c.live != 0) {
            if (!lock.WaitUntil(c.none, deadline) && c.live != 0)
                return false;
        }
    }
    Counter::JoinAll(c.TakeLeft());
    return true;
}

}  // namespace tovrel
