// A mutex whose locking rules the compiler checks. With clang and
// -Wthread-safety, a member marked TOVREL_GUARDED_BY(mutex) may only be
// touched while a MutexLock on that mutex is held, and a function marked
// TOVREL_REQUIRES / TOVREL_EXCLUDES may only be called with the mutex held
// / not held. Other compilers see plain std::mutex code: the macros expand
// to nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define TOVREL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TOVREL_THREAD_ANNOTATION(x)
#endif

#define TOVREL_CAPABILITY(x) TOVREL_THREAD_ANNOTATION(capability(x))
#define TOVREL_SCOPED_CAPABILITY TOVREL_THREAD_ANNOTATION(scoped_lockable)
#define TOVREL_GUARDED_BY(x) TOVREL_THREAD_ANNOTATION(guarded_by(x))
#define TOVREL_REQUIRES(...) TOVREL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TOVREL_ACQUIRE(...) TOVREL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TOVREL_RELEASE(...) TOVREL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TOVREL_EXCLUDES(...) TOVREL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace tovrel {

// Any thread may lock it; it is not recursive. Lock it through MutexLock.
class TOVREL_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds the mutex from construction to destruction, on one thread. The
// mutex must outlive the lock.
class TOVREL_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) TOVREL_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() TOVREL_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Releases the mutex until the condition is notified (or wakes
    // spuriously) and holds it again before it returns: call it in a loop
    // that tests the guarded state.
    void Wait(std::condition_variable& condition) { condition.wait(lock_); }
    // The same with a deadline: false when it passed without a notification.
    template <class Clock, class Duration>
    bool WaitUntil(std::condition_variable& condition,
                   const std::chrono::time_point<Clock, Duration>& deadline) {
        return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace tovrel
