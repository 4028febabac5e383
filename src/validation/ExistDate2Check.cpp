#include "validation/ExistDate2Check.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "validation/CellNumber.h"
#include "validation/EraTable.h"

namespace tovrel {

namespace {

// The year of era follows the four-byte era name.
constexpr size_t kYearPartOffset = 4;

// A western date text "YYYY/MM/DD" and the era it was read in.
struct WesternDate {
    int era;
    char text[48];  // "YYYY/MM/DD" once checked; sized for any int fields
};

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool ExistsOnCalendar(int year, int month, int day) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const int last = month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
    return day <= last;
}

bool ScanSlash(std::string_view text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '/')
        return false;
    ++pos;
    return true;
}

// Reads "%d/%d/%d" from the year part of an era date text and builds the
// western date; nothing when the text has no era, a part is missing or 0,
// a part does not fit its field, or the date is not on the calendar.
std::optional<WesternDate> ReadEraDate(const std::string& text) {
    const int era = EraTable::FindEra(text);
    if (era == 0 || text.size() <= kYearPartOffset)
        return std::nullopt;
    const std::string_view part = std::string_view(text).substr(kYearPartOffset);
    size_t pos = 0;
    int yearOfEra = 0;
    int month = 0;
    int day = 0;
    if (!CellNumber::Scan(part, pos, yearOfEra) || !ScanSlash(part, pos) ||
        !CellNumber::Scan(part, pos, month) || !ScanSlash(part, pos) ||
        !CellNumber::Scan(part, pos, day)) {
        return std::nullopt;
    }
    if (yearOfEra == 0 || month == 0 || day == 0)
        return std::nullopt;
    const int year = EraTable::WesternYear(era, yearOfEra);
    // Year 0 and years before it have no four-digit date text; months and
    // days that do not fit two digits fail the calendar as well.
    if (year < 1 || year > 9999)
        return std::nullopt;
    if (!ExistsOnCalendar(year, month, day))
        return std::nullopt;
    WesternDate date{era, {}};
    std::snprintf(date.text, sizeof date.text, "%04d/%02d/%02d", year, month, day);
    return date;
}

}  // namespace

ExistDate2Check::ExistDate2Check(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), value_(value) {}

std::string ExistDate2Check::GetDateString() const {
    return GetGYYMMDDStr(column_, column_ + 1, column_ + 2, column_ + 3);
}

MessageNo ExistDate2Check::TestCell(const std::string* /*cell*/) {
    constexpr const char* kMethod = "ExistDate2Check::TestCell";
    try {
        if (value_ == u"date")
            return TestDate(GetDateString());
        // A definition fault that the check lets pass; the log tells support.
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return kNoError;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo ExistDate2Check::TestColumns() {
    constexpr const char* kMethod = "ExistDate2Check::TestColumns";
    try {
        if (HasPriorError())
            return kNoError;
        if (value_ == u"GYYMMDD")
            return TestEraDate();
        if (value_ == u"GYYMMDD2")
            return TestEraDateWithWesternYear();
        if (value_ == u"GYY")
            return TestEraYear();
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo ExistDate2Check::TestEraYear() {
    if (checkColumns_.size() != 2) {
        TOVREL_LOG("ExistDate2Check::TestEraYear", logmsg::kWrongColumnCount);
        return HCD6000E;
    }
    const std::string gyy = GetGYYStr(checkColumns_[0], checkColumns_[1]);
    return gyy.empty() ? kNoError : TestEraYearText(gyy);
}

MessageNo ExistDate2Check::TestEraDate() {
    if (checkColumns_.size() != 4) {
        TOVREL_LOG("ExistDate2Check::TestEraDate", logmsg::kWrongColumnCount);
        return HCD6000E;
    }
    const std::string date =
        GetGYYMMDDStr(checkColumns_[0], checkColumns_[1], checkColumns_[2], checkColumns_[3]);
    return date.empty() ? kNoError : TestDate(date);
}

MessageNo ExistDate2Check::TestEraDateWithWesternYear() {
    if (checkColumns_.size() != 4) {
        TOVREL_LOG("ExistDate2Check::TestEraDateWithWesternYear", logmsg::kWrongColumnCount);
        return HCD6000E;
    }
    const std::string date =
        GetGYYMMDDStr(checkColumns_[0], checkColumns_[1], checkColumns_[2], checkColumns_[3]);
    return date.empty() ? kNoError : TestDateTextWithWesternYear(date);
}

// Only years are compared: the last year of an era and the first year of
// the next both pass.
MessageNo ExistDate2Check::TestEraYearText(const std::string& text) {
    if (text.empty())
        return kNoError;
    const int era = EraTable::FindEra(text);
    if (era == 0 || text.size() <= kYearPartOffset)
        return HCD6163E;
    const std::string_view part = std::string_view(text).substr(kYearPartOffset);
    size_t pos = 0;
    int yearOfEra = 0;
    if (!CellNumber::Scan(part, pos, yearOfEra) || yearOfEra == 0)
        return HCD6163E;
    char year[16];
    const int length =
        std::snprintf(year, sizeof year, "%04d", EraTable::WesternYear(era, yearOfEra));
    if (length != 4)
        return HCD6163E;
    const EraRow& row = EraTable::Row(era);
    if (std::strncmp(year, row.firstDay, 4) < 0)
        return HCD6163E;
    if (std::strncmp(year, row.lastDay, 4) > 0)
        return HCD6163E;
    return kNoError;
}

MessageNo ExistDate2Check::TestDate(const std::string& text) {
    if (text.empty())
        return kNoError;
    const std::optional<WesternDate> date = ReadEraDate(text);
    if (!date)
        return HCD6051E;
    // Era bounds are "YYYY/MM/DD" texts, so byte order is date order.
    const EraRow& row = EraTable::Row(date->era);
    const size_t length = std::strlen(date->text);
    if (std::strncmp(date->text, row.firstDay, length) < 0)
        return HCD6051E;
    if (std::strncmp(date->text, row.lastDay, length) > 0)
        return HCD6051E;
    return kNoError;
}

MessageNo ExistDate2Check::TestDateTextWithWesternYear(const std::string& text) {
    if (text.empty())
        return kNoError;
    return ReadEraDate(text) ? kNoError : HCD6051E;
}

}  // namespace tovrel
