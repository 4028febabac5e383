/*
 * Checks that a cell, read as a 64-bit integer, lies between two bounds. The constructor turns the
 * bound texts into numbers once; _validate settles empty cells and logs missing bounds, and
 * RangeTest converts and compares a filled cell. Exceptions during a test are logged and become
 * HCD6000E.
 */
#include "validation/QoCDedValidRange.h"

#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/QoCDebugDump.h"
#include "common/QoCDedCommon.h"
#include "common/Unexpected.h"
#include "platform/CodePage932.h"
#include "platform/VariantConversion.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "QoCDedValidRange::_validate";

}  // namespace

QoCDedValidRange::QoCDedValidRange(int32_t column, int32_t messageNo, const std::u16string& min,
                                   const std::u16string& max)
    : QoCDedValidItem(column, messageNo),
      min_(QoCDedCommon::ConvToAnsi(min)),
      max_(QoCDedCommon::ConvToAnsi(max)) {
    // The bounds never change, so their conversions are made once; each
    // test still takes them in the same order and logs the same way.
    lo_ = TextToInt64(QoCDedCommon::ConvToWide(min_));
    hi_ = TextToInt64(QoCDedCommon::ConvToWide(max_));
}

QoCDedValidRange::~QoCDedValidRange() = default;

int32_t QoCDedValidRange::_validate(const std::string* cell) {
    try {
        // Returned for an empty cell only: a filled cell gets its result from RangeTest, even
        // after a missing bound was logged here.
        int32_t remembered = 0;
        if (min_.empty() || max_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            remembered = HCD6000E;
        }
        if (cell == nullptr || cell->empty())
            return remembered;
        return RangeTest(*cell);
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

int32_t QoCDedValidRange::RangeTest(const std::string& cell) {
    CodePage932::ToWide(cell, wide_);
    const std::optional<int64_t> value = TextToInt64(wide_);
    if (!value) {
        TOVREL_LOG(kMethod, logmsg::kNumberFailed);
        return messageNo_;
    }
    // Both bounds must be numbers in ascending order; 10 to 5 gives HCD6000E for any numeric cell.
    if (!lo_ || !hi_ || *lo_ > *hi_) {
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    }
    // Both ends belong to the range: with 1 to 12, 12 passes and 13 fails.
    if (*lo_ <= *value && *value <= *hi_)
        return 0;
    return messageNo_ != 0 ? messageNo_ : HCD6000E;
}

}  // namespace tovrel
