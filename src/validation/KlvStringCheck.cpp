#include "validation/KlvStringCheck.h"

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "validation/KlvCharRange.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "KlvStringCheck::TestCell";
}

KlvStringCheck::KlvStringCheck(int32_t column, MessageNo messageNo)
    : CheckItem(column, messageNo) {}

MessageNo KlvStringCheck::Refused() const {
    TOVREL_LOG(kMethod, static_cast<const char*>(nullptr));
    return messageNo_;
}

MessageNo KlvStringCheck::TestCell(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return kNoError;
        return TestValue(&Wide(*cell));
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

// Surrogate units are refused one by one, so every character outside the
// Basic Multilingual Plane fails. An item without a message number never
// fails.
MessageNo KlvStringCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr)
            return kNoError;
        for (const char16_t unit : *value) {
            if (!KlvCharRange::Accepts(unit))
                return Refused();
        }
        return kNoError;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
