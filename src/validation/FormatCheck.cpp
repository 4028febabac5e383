/*
 * Picks a cell test by the format name; the one known name leads to a check digit calculation.
 * Empty cells pass, while an empty or unknown name is logged and gives HCD6000E.
 */
#include "validation/FormatCheck.h"

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "FormatCheck::TestCell";

// A byte that is not a digit counts 0.
int DigitValue(char c) {
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

}  // namespace

FormatCheck::FormatCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), formatName_(value) {}

MessageNo FormatCheck::TestCell(const std::string* cell) {
    try {
        if (formatName_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        if (cell == nullptr || cell->empty())
            return kNoError;
        if (formatName_ == u"checkDigits")
            return CheckCorporateNumberDigit(cell);
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

// Weights 1 and 2 alternate from the rightmost digit; modulus 9. Bytes
// after the thirteenth are ignored.
MessageNo FormatCheck::CheckCorporateNumberDigit(const std::string* cell) {
    if (cell == nullptr || cell->empty())
        return kNoError;
    // This guard keeps the indexing below in bounds; a short cell gives HCD6000E, not the mismatch
    // code HCD6041E.
    if (cell->size() < kCorporateNumberLength) {
        TOVREL_LOG("FormatCheck::CheckCorporateNumberDigit", logmsg::kUnexpected);
        return HCD6000E;
    }
    int sum = 0;
    for (size_t i = 1; i < kCorporateNumberLength; ++i) {
        // Index 12 is the rightmost digit, so even indexes weigh 1 and odd ones 2.
        sum += DigitValue((*cell)[i]) * (i % 2 == 1 ? 2 : 1);
    }
    // The result lies in 1..9, so a leading 0 or non-digit fails. For "8000000000001" the sum is 1
    // and 9 - 1 = 8 matches.
    const int expected = 9 - sum % 9;
    return DigitValue((*cell)[0]) == expected ? kNoError : HCD6041E;
}

}  // namespace tovrel
