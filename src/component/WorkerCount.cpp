#include "component/WorkerCount.h"

#include <condition_variable>
#include <mutex>

namespace tovrel {

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable none;
    size_t live = 0;
};

Counter& State() {
    static Counter counter;
    return counter;
}

}  // namespace

void WorkerCount::Enter() {
    Counter& c = State();
    std::lock_guard lock(c.mutex);
    ++c.live;
}

void WorkerCount::Leave() {
    Counter& c = State();
    std::lock_guard lock(c.mutex);
    if (c.live > 0 && --c.live == 0)
        c.none.notify_all();
}

size_t WorkerCount::Live() {
    Counter& c = State();
    std::lock_guard lock(c.mutex);
    return c.live;
}

void WorkerCount::WaitUntilNone() {
    Counter& c = State();
    std::unique_lock lock(c.mutex);
    c.none.wait(lock, [&c] { return c.live == 0; });
}

bool WorkerCount::WaitUntilNone(std::chrono::milliseconds timeout) {
    Counter& c = State();
    std::unique_lock lock(c.mutex);
    return c.none.wait_for(lock, timeout, [&c] { return c.live == 0; });
}

}  // namespace tovrel
