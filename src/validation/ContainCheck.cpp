/*
 * Accepts a text only when it equals, byte for byte, one entry of a list that the constructor
 * converts to code page 932 and splits once. TestValue converts its argument to the same code page
 * and passes it to TestCell, so cells and arguments follow the same rules. Exceptions end as a
 * logged HCD6000E.
 */
#include "validation/ContainCheck.h"

#include <iterator>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "validation/ListTokens.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "ContainCheck::TestCell";
}

ContainCheck::ContainCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), list_(CodePage932::ToAnsi(value)) {
    std::vector<std::string> tokens = ListTokens(list_);
    tokens_.insert(std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end()));
}

MessageNo ContainCheck::TestCell(const std::string* cell) {
    try {
        // Tested before the list, so an empty cell passes even when the definition gives no list.
        if (cell == nullptr || cell->empty())
            return kNoError;
        if (list_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        // The whole entry must match: with the list "001 002", "001" passes and "1" does not.
        if (tokens_.count(*cell) != 0)
            return kNoError;
        if (messageNo_ != kNoError)
            return messageNo_;
        // Without a message of its own a mismatch can only be reported as
        // the unexpected error.
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo ContainCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr)
            return kNoError;
        const std::string ansi = CodePage932::ToAnsi(*value);
        return TestCell(&ansi);
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
