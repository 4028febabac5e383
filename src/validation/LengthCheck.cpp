/*
 * Tests the length of a cell or value, counted in UTF-16 units, against limits that the
 * constructor parses from the definition's texts. TestCell and TestValue reduce their input to a
 * count, Test compares it, and Failure picks the number to report. An exact length takes
 * precedence over a maximum.
 */
#include "validation/LengthCheck.h"

#include <cstdint>
#include <limits>

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "LengthCheck::TestCell";

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}  // namespace

LengthCheck::LengthCheck(int32_t column, MessageNo messageNo, const std::u16string& value,
                         const std::u16string& max)
    : CheckItem(column, messageNo),
      exactText_(value),
      maxText_(max),
      exact_(ParseNumber(value)),
      max_(ParseNumber(max)) {}

// Digits are gathered in 64 bits and capped at 2^31 after each step, so a long run of digits
// cannot overflow: " -12a" gives -12, "3000000000" gives 2147483647 and "-3000000000" gives
// -2147483648.
int32_t LengthCheck::ParseNumber(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + (text[i] - u'0');
        if (n > kLimit)
            n = kLimit;
    }
    if (negative)
        return static_cast<int32_t>(-n);  // -2^31 at the limit
    return n >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n);
}

// A failed test without a message of its own is logged and reported as HCD6000E.
MessageNo LengthCheck::Failure() const {
    if (messageNo_ != kNoError)
        return messageNo_;
    TOVREL_LOG(kMethod, logmsg::kUnexpected);
    return HCD6000E;
}

MessageNo LengthCheck::TestCell(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return Test(0);
        // An ASCII cell has one unit per byte, so its size serves without a conversion.
        if (CodePage932::IsAscii(*cell))
            return Test(cell->size());
        return Test(Wide(*cell).size());
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo LengthCheck::TestValue(const std::u16string* value) {
    try {
        return Test(value == nullptr ? 0 : value->size());
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

// n counts UTF-16 units: a Japanese character counts 1 whatever its byte
// length in the cell. When both texts are given only the exact length is
// tested.
MessageNo LengthCheck::Test(size_t n) const {
    // The text decides, not the number: "abc" parses to 0 but still counts as given, and then only
    // an empty value passes.
    if (!exactText_.empty()) {
        if (n == 0 || static_cast<int64_t>(n) == exact_)
            return kNoError;
        return Failure();
    }
    if (!maxText_.empty()) {
        // Unsigned compare: a negative maximum is a very large one.
        if (n <= static_cast<uint32_t>(max_))
            return kNoError;
        return Failure();
    }
    TOVREL_LOG(kMethod, logmsg::kUnexpected);
    return HCD6000E;
}

}  // namespace tovrel
