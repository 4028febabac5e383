#include "validation/ExistDateCheck.h"

#include <string_view>

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/TextConversion.h"

namespace tovrel {

namespace {

constexpr size_t kYearWidth = 4;
constexpr size_t kMonthDayWidth = 2;

// A part of digits only is a plain decimal number: zeros in front of it
// beyond the field's width ("001" for January) do not make it another one.
std::string_view WithoutExtraZeros(std::string_view part, size_t width) {
    for (const char c : part) {
        if (c < '0' || c > '9')
            return part;
    }
    size_t start = 0;
    while (part.size() - start > width && part[start] == '0')
        ++start;
    return part.substr(start);
}

void AppendTwoDigits(std::string& text, std::string_view part) {
    part = WithoutExtraZeros(part, kMonthDayWidth);
    if (part.size() == 1)
        text.push_back('0');
    text.append(part);
}

}  // namespace

ExistDateCheck::ExistDateCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), value_(value) {}

MessageNo ExistDateCheck::TestCell(const std::string* /*cell*/) {
    constexpr const char* kMethod = "ExistDateCheck::TestCell";
    try {
        if (value_ == u"date")
            return TestDate();
        // A definition fault that the check lets pass; the log tells support.
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return kNoError;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo ExistDateCheck::TestDate() {
    try {
        const std::string& year = CellText(column_);
        const std::string& month = CellText(column_ + 1);
        const std::string& day = CellText(column_ + 2);
        if (year.empty() && month.empty() && day.empty())
            return kNoError;
        text_.assign(WithoutExtraZeros(year, kYearWidth));
        text_.push_back('-');
        AppendTwoDigits(text_, month);
        text_.push_back('-');
        AppendTwoDigits(text_, day);
        CodePage932::ToWide(text_, wide_);
        return TextToDate(wide_) ? kNoError : HCD6051E;
    } catch (...) {
        return LoggedUnexpected("ExistDateCheck::TestDate", HCD6000E);
    }
}

}  // namespace tovrel
