// The platform's clock: the system's local time (POSIX: clock_gettime and
// localtime_r; Windows: GetLocalTime).
#pragma once

#include "platform/Clock.h"

namespace tovrel {

// Stateless: any thread may call it.
class SystemClock final : public Clock {
public:
    LocalDateTime Now() override;

    // The one instance, which lives as long as the process.
    static SystemClock& Instance();
};

}  // namespace tovrel
