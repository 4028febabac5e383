// Local time and its formatting with Windows date and time pictures
// ("yyyy", "MM", "dd", "HH", "mm", "ss", text in single quotes copied),
// always in the Gregorian calendar.
#pragma once

#include <string>

namespace tovrel {

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class Clock;

// Any thread may call these; the clock is replaced only while no run is
// in progress.
namespace LocalTime {

// The time of the current clock (the system's unless replaced).
LocalDateTime Now();
// Puts clock in the place of the current one and returns the one it
// replaces (null for the system's). Null puts the system's clock back.
// The clock is not owned and must outlive its use; replace it only
// while no run is in progress (tests do).
Clock* ReplaceClock(Clock* clock);
// Letters of the picture: y, M, d for a date picture; H, h, m, s, t for
// a time picture; runs of a letter select the width as on Windows.
std::string FormatDate(const std::string& picture, const LocalDateTime& t);
std::string FormatTime(const std::string& picture, const LocalDateTime& t);

}  // namespace LocalTime

}  // namespace tovrel
