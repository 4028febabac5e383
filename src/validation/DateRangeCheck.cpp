/*
 * Checks that two points in time within one record stand in the right order, in the mode that
 * value_ names. TestCell serves "LT" on four neighbouring cells, while TestColumns picks the
 * "MMDD" or "MM" test over the columns in checkColumns_ and checkColumns2_. FirstOfMonth
 * overwrites the members text_ and wide_ on each call, so one object cannot serve two threads at
 * once.
 */
#include "validation/DateRangeCheck.h"

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/TextConversion.h"
#include "validation/CellNumber.h"

namespace tovrel {

namespace {}  // namespace

DateRangeCheck::DateRangeCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), value_(value) {}

std::optional<DaySerial> DateRangeCheck::FirstOfMonth(const std::string& year,
                                                      const std::string& month) {
    text_.assign(year);
    text_.push_back('-');
    // Pads a one-digit month, so "2024" and "5" give "2024-05-01". An empty month gives
    // "2024--01", which is left to TextToDate to judge.
    if (month.size() == 1)
        text_.push_back('0');
    text_.append(month);
    text_.append("-01");
    CodePage932::ToWide(text_, wide_);
    return TextToDate(wide_);
}

// The four cells from the item's column are (from) year, month, (to) year,
// month; the fixed messages 44 and 45 are answered whatever the item's own
// message number is.
MessageNo DateRangeCheck::TestCell(const std::string* /*cell*/) {
    constexpr const char* kMethod = "DateRangeCheck::TestCell";
    try {
        if (value_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        const std::optional<DaySerial> from =
            FirstOfMonth(CellText(column_), CellText(column_ + 1));
        if (!from)
            return HCD6052E;
        const std::optional<DaySerial> to =
            FirstOfMonth(CellText(column_ + 2), CellText(column_ + 3));
        if (!to)
            return HCD6052E;
        // The mode is tested only after both dates are read, so an unreadable date answers
        // HCD6052E whatever the mode is.
        if (value_ != u"LT") {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        // The comparison is strict: a period that starts and ends in the same month answers
        // HCD6053E.
        return *from < *to ? kNoError : HCD6053E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo DateRangeCheck::TestColumns() {
    constexpr const char* kMethod = "DateRangeCheck::TestColumns";
    try {
        if (HasPriorError())
            return kNoError;
        if (value_ == u"MMDD")
            return TestMonthDayRange();
        if (value_ == u"MM")
            return TestMonthRange();
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo DateRangeCheck::TestMonthRange() {
    constexpr const char* kMethod = "DateRangeCheck::TestMonthRange";
    try {
        // Exactly one column is needed on each side; a longer list is refused just like an empty
        // one.
        if (checkColumns_.size() != 1 || checkColumns2_.size() != 1) {
            TOVREL_LOG(kMethod, logmsg::kTooFewColumns);
            return HCD6000E;
        }
        const std::string& from = CellText(checkColumns_[0]);
        const std::string& to = CellText(checkColumns2_[0]);
        if (from.empty() || to.empty())
            return kNoError;
        // Equal months pass. Only the month numbers count, so 12 to 1 answers HCD6171E even if a
        // new year lies between them.
        return CellNumber::Atoi(to) < CellNumber::Atoi(from) ? HCD6171E : kNoError;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo DateRangeCheck::TestMonthDayRange() {
    constexpr const char* kMethod = "DateRangeCheck::TestMonthDayRange";
    try {
        if (checkColumns_.size() != 2 || checkColumns2_.size() != 2) {
            TOVREL_LOG(kMethod, logmsg::kTooFewColumns);
            return HCD6000E;
        }
        const std::string from = GetMMDDStr(checkColumns_[0], checkColumns_[1]);
        const std::string to = GetMMDDStr(checkColumns2_[0], checkColumns2_[1]);
        // A side without a text cannot be ordered, so the check passes instead of reporting.
        if (from.empty() || to.empty())
            return kNoError;
        // The relation is the one CompareStr applies, not a fixed one as in TestMonthRange.
        return CompareStr(from, to) ? kNoError : HCD6164E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
