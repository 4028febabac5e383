// A clock for tests that stands at a chosen time until it is set again.
// While it lives it is the current clock (LocalTime::ReplaceClock); the
// previous one comes back when it is destroyed.
#pragma once

#include <mutex>

#include "platform/Clock.h"

namespace tovrel::test {

class FixedClock final : public Clock {
public:
    explicit FixedClock(const LocalDateTime& at)
        : at_(at), previous_(LocalTime::ReplaceClock(this)) {}
    ~FixedClock() override { LocalTime::ReplaceClock(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    LocalDateTime Now() override {
        std::lock_guard lock(mutex_);
        return at_;
    }
    void Set(const LocalDateTime& at) {
        std::lock_guard lock(mutex_);
        at_ = at;
    }

private:
    std::mutex mutex_;
    LocalDateTime at_;
    Clock* previous_;
};

}  // namespace tovrel::test
