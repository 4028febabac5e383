// The source of the local time. LocalTime::Now() asks the current clock:
// the platform's own (SystemClock) unless a test has put another one in
// its place, for instance one that stands still at a chosen second.
#pragma once

#include "platform/LocalTime.h"

namespace tovrel {

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, Gregorian calendar, with milliseconds.
    // Never fails; may be called from any thread at the same time.
    virtual LocalDateTime Now() = 0;

protected:
    Clock() = default;
};

}  // namespace tovrel
