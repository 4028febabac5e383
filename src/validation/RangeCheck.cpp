/*
 * Compares a numeric cell with a lower and an upper bound, both inclusive. The bound texts pass
 * through code page 932 and back to UTF-16 before they are parsed, and the parsed numbers are kept
 * for the tests. TestCell logs absent bounds and answers for empty cells itself; RangeTest judges
 * filled ones, overwriting the member buffer wide_ on each call.
 */
#include "validation/RangeCheck.h"

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/TextConversion.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "RangeCheck::TestCell";

}  // namespace

RangeCheck::RangeCheck(int32_t column, MessageNo messageNo, const std::u16string& min,
                       const std::u16string& max)
    : CheckItem(column, messageNo), min_(CodePage932::ToAnsi(min)), max_(CodePage932::ToAnsi(max)) {
    // The bounds never change, so their conversions are made once; each
    // test still takes them in the same order and logs the same way.
    lo_ = TextToInt64(CodePage932::ToWide(min_));
    hi_ = TextToInt64(CodePage932::ToWide(max_));
}

MessageNo RangeCheck::TestCell(const std::string* cell) {
    try {
        // An absent bound makes even an empty cell report HCD6000E; with both bounds given, an
        // empty cell passes.
        MessageNo remembered = kNoError;
        if (min_.empty() || max_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            remembered = HCD6000E;
        }
        if (cell == nullptr || cell->empty())
            return remembered;
        return RangeTest(*cell);
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo RangeCheck::RangeTest(const std::string& cell) {
    CodePage932::ToWide(cell, wide_);
    const std::optional<int64_t> value = TextToInt64(wide_);
    if (!value) {
        TOVREL_LOG(kMethod, logmsg::kNumberFailed);
        return messageNo_;
    }
    // Equal bounds are accepted and admit a single number: 5 to 5 passes only 5.
    if (!lo_ || !hi_ || *lo_ > *hi_) {
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    }
    if (*lo_ <= *value && *value <= *hi_)
        return kNoError;
    return messageNo_ != kNoError ? messageNo_ : HCD6000E;
}

}  // namespace tovrel
