/*
 * Checks that date and time pictures turn fixed moments into the expected text, and that the
 * current local time has plausible fields. Both table tests run picture, moment and expected text
 * through one loop, so a new picture needs just one more row. A date picture treats time letters
 * as plain text, and a time picture does the same with date letters.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(LocalTimeTest, DatePictures) {
    const LocalDateTime t{2024, 1, 31, 9, 5, 7, 8};
    // One-digit day, month and short year show the padding: d/M/y gives 4/3/5 where dd/MM/yy gives
    // 04/03/05.
    const LocalDateTime early{2005, 3, 4, 0, 0, 0, 0};
    struct Case {
        const char* picture;
        const LocalDateTime* time;
        std::string text;
    } cases[] = {
        {"yyyyMMdd", &t, "20240131"},
        {"yyyy'-'MM'-'dd", &t, "2024-01-31"},
        {"'_QLV_TOVREL_'yyyyMMdd'.log'", &t, "_QLV_TOVREL_20240131.log"},
        {"d/M/y", &early, "4/3/5"},
        {"dd/MM/yy", &early, "04/03/05"},
        {"yyyy/M/d", &t, "2024/1/31"},
        {"'it''s' yyyy", &t, "it's 2024"},
        {"'unterminated", &t, "unterminated"},
        {"", &t, ""},
        {"HHmm", &t, "HHmm"},     // time letters are plain text in a date picture
        {"ddd", &t, "\x90\x85"},  // Wednesday, in code page 932
        {"MMM", &t, "1\x8c\x8e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalTime::FormatDate(c.picture, *c.time), c.text) << c.picture;
}

TEST(LocalTimeTest, TimePictures) {
    const LocalDateTime morning{2024, 1, 31, 9, 5, 7, 8};
    const LocalDateTime evening{2024, 1, 31, 15, 30, 45, 123};
    // Hour 0 reads 12 on the 12-hour clock, as hour 15 reads 03 with hh.
    const LocalDateTime midnight{2024, 1, 31, 0, 0, 0, 0};
    struct Case {
        const char* picture;
        const LocalDateTime* time;
        std::string text;
    } cases[] = {
        {"HHmmss", &morning, "090507"}, {"HH':'mm':'ss", &evening, "15:30:45"},
        {"H:m:s", &morning, "9:5:7"},   {"hh", &evening, "03"},
        {"h", &midnight, "12"},         {"tt", &morning, "\x8c\xdf\x91\x4f"},
        {"t", &evening, "\x8c\xdf"},    {"yyyy", &morning, "yyyy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalTime::FormatTime(c.picture, *c.time), c.text) << c.picture;
}

TEST(LocalTimeTest, NowIsPlausible) {
    const LocalDateTime now = LocalTime::Now();
    // Needs a machine clock set to 2024 or later.
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.milliseconds, 0);
    EXPECT_LE(now.milliseconds, 999);
}

}  // namespace
}  // namespace tovrel
