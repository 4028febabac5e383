#include "validation/ContainCheck.h"

#include <algorithm>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/CodePage932.h"
#include "validation/ListTokens.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "ContainCheck::TestCell";
}

ContainCheck::ContainCheck(int32_t column, int32_t messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), list_(CodePage932::ToAnsi(value)), tokens_(ListTokens(list_)) {}

ContainCheck::~ContainCheck() = default;

int32_t ContainCheck::TestCell(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return 0;
        if (list_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        if (std::find(tokens_.begin(), tokens_.end(), *cell) != tokens_.end())
            return 0;
        if (messageNo_ != 0)
            return messageNo_;
        // Without a message of its own a mismatch can only be reported as
        // the unexpected error.
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

int32_t ContainCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr)
            return 0;
        const std::string ansi = CodePage932::ToAnsi(*value);
        return TestCell(&ansi);
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

}  // namespace tovrel
