/*
 * Turns a broken-down local time into text by walking a date or time picture, and supplies the
 * current time from a replaceable clock. One shared scanner copies quoted text and measures runs
 * of equal letters; the date and time formatters each hand it a callback that renders the letters
 * they know and declines the rest, which are then copied as they stand. So an H in a date picture
 * comes out as a plain H. The only shared state is the pointer to the replacement clock;
 * formatting depends on its arguments alone.
 */
#include "platform/LocalTime.h"

#include <atomic>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/SystemClock.h"

namespace tovrel {

namespace {

// Names of the user's default locale (Japanese), in code page 932, the
// encoding of every 8-bit text the component produces.
constexpr const char* kDayShort[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85",
                                      "\x96\xd8", "\x8b\xe0", "\x93\x79"};  // 日月火水木金土
constexpr const char* kDaySuffix = "\x97\x6a\x93\xfa";                      // 曜日
constexpr const char* kMonthSuffix = "\x8c\x8e";                            // 月
constexpr const char* kMorning = "\x8c\xdf\x91\x4f";                        // 午前
constexpr const char* kAfternoon = "\x8c\xdf\x8c\xe3";                      // 午後

// Pads with zeros up to minDigits but never cuts: 7 gives "07" at width 2, while 12 at width 1
// stays "12".
void AppendNumber(std::string& out, int value, int minDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", minDigits, value);
    out += buffer;
}

// Day of the week (0 = Sunday) in the Gregorian calendar.
int DayOfWeek(int y, int m, int d) {
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 1 || m > 12)
        return 0;
    // January and February count as the end of the previous year, so that a leap day is the last
    // day of the counted year and shifts no later month.
    if (m < 3)
        y -= 1;
    // For 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    const int w = (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
    // The remainder takes the sign of a negative sum; the result indexes kDayShort, so it must be
    // 0 to 6.
    return w < 0 ? w + 7 : w;
}

// Copies quoted text: '' inside or outside quotes is one quote.
// Returns the index after the closing quote.
size_t CopyQuoted(const std::string& picture, size_t i, std::string& out) {
    ++i;  // opening quote
    while (i < picture.size()) {
        if (picture[i] == '\'') {
            if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                out.push_back('\'');
                i += 2;
                continue;
            }
            return i + 1;
        }
        out.push_back(picture[i++]);
    }
    // Without a closing quote the rest of the picture has been copied as text.
    return i;
}

// Needs i inside the picture; the result is at least 1, so the scan always advances.
size_t RunLength(const std::string& picture, size_t i) {
    size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == picture[i])
        ++n;
    return n;
}

// The callback returns true when it has rendered the whole run, and false with nothing appended
// when the letter is not its own.
template <typename Letter>
std::string Format(const std::string& picture, Letter&& letter) {
    std::string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            i = CopyQuoted(picture, i, out);
            continue;
        }
        const size_t run = RunLength(picture, i);
        if (letter(c, run, out)) {
            i += run;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

}  // namespace

namespace {

// Null stands for the system clock.
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

LocalDateTime LocalTime::Now() {
    // Loaded once, so that the null test and the call see the same pointer.
    Clock* const replaced = g_clock.load();
    return replaced != nullptr ? replaced->Now() : SystemClock::Instance().Now();
}

Clock* LocalTime::ReplaceClock(Clock* clock) {
    return g_clock.exchange(clock);
}

std::string LocalTime::FormatDate(const std::string& picture, const LocalDateTime& t) {
    return Format(picture, [&t](char c, size_t run, std::string& out) {
        switch (c) {
            case 'd':
                if (run <= 2) {
                    AppendNumber(out, t.day, static_cast<int>(run));
                } else {
                    // For a Monday "ddd" gives the one-character name, "dddd" the same with the
                    // suffix.
                    out += kDayShort[DayOfWeek(t.year, t.month, t.day)];
                    if (run >= 4)
                        out += kDaySuffix;
                }
                return true;
            case 'M':
                // March gives "3" for M, "03" for MM, and "3" plus the month suffix from MMM on.
                AppendNumber(out, t.month, run == 2 ? 2 : 1);
                if (run >= 3)
                    out += kMonthSuffix;
                return true;
            case 'y':
                if (run <= 2) {
                    // 2005 gives "5" for y and "05" for yy.
                    AppendNumber(out, t.year % 100, static_cast<int>(run));
                } else {
                    AppendNumber(out, t.year, 4);
                }
                return true;
            default:
                return false;
        }
    });
}

std::string LocalTime::FormatTime(const std::string& picture, const LocalDateTime& t) {
    return Format(picture, [&t](char c, size_t run, std::string& out) {
        const int width = run >= 2 ? 2 : 1;
        switch (c) {
            case 'H':
                AppendNumber(out, t.hour, width);
                return true;
            case 'h': {
                // Hours 0 and 12 both show as 12; 13 shows as 1.
                const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
                AppendNumber(out, h12, width);
                return true;
            }
            case 'm':
                AppendNumber(out, t.minute, width);
                return true;
            case 's':
                AppendNumber(out, t.second, width);
                return true;
            case 't': {
                // Both designators are two characters of two bytes each; the byte counts below
                // rely on that.
                const char* designator = t.hour < 12 ? kMorning : kAfternoon;
                // One letter: the first character of the designator.
                out.append(designator, run >= 2 ? 4 : 2);
                return true;
            }
            default:
                return false;
        }
    });
}

}  // namespace tovrel
