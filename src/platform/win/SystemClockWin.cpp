/*
 * Supplies the local wall-clock time, split into calendar fields, through one shared clock object.
 */
#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/SystemClock.h"

namespace tovrel {

LocalDateTime SystemClock::Now() {
    SYSTEMTIME local{};
    // One call fills all fields, so they belong to the same moment.
    GetLocalTime(&local);
    LocalDateTime t;
    t.year = local.wYear;
    t.month = local.wMonth;
    t.day = local.wDay;
    t.hour = local.wHour;
    t.minute = local.wMinute;
    t.second = local.wSecond;
    t.milliseconds = local.wMilliseconds;
    return t;
}

SystemClock& SystemClock::Instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace tovrel
