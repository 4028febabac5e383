#include "validation/KlvStringCheck.h"

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/CodePage932.h"
#include "validation/KlvCharRange.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "KlvStringCheck::TestCell";
}

KlvStringCheck::KlvStringCheck(int32_t column, int32_t messageNo) : CheckItem(column, messageNo) {}

KlvStringCheck::~KlvStringCheck() = default;

int32_t KlvStringCheck::Refused() const {
    TOVREL_LOG(kMethod, static_cast<const char*>(nullptr));
    return messageNo_;
}

int32_t KlvStringCheck::TestCell(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return 0;
        return TestValue(&Wide(*cell));
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

// Surrogate units are refused one by one, so every character outside the
// Basic Multilingual Plane fails. An item without a message number never
// fails.
int32_t KlvStringCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr)
            return 0;
        for (const char16_t unit : *value) {
            if (!KlvCharRange::Accepts(unit))
                return Refused();
        }
        return 0;
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

}  // namespace tovrel
