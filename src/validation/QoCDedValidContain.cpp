/*
 * Checks that a filled cell equals one entry of the item's list. The constructor converts the list
 * to code page 932 and cuts it once; a wide value is converted the same way and handed to the cell
 * overload, so both inputs get one comparison. Null or empty input passes before the list is
 * looked at.
 */
#include "validation/QoCDedValidContain.h"

#include <algorithm>

#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/QoCDebugDump.h"
#include "common/Unexpected.h"
#include "platform/CodePage932.h"
#include "validation/ListTokens.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "QoCDedValidContain::_validate";
}

// tokens_ is cut from list_, so list_ must stay declared ahead of it in the class.
QoCDedValidContain::QoCDedValidContain(int32_t column, int32_t messageNo,
                                       const std::u16string& value)
    : QoCDedValidItem(column, messageNo),
      list_(CodePage932::ToAnsi(value)),
      tokens_(ListTokens(list_)) {}

QoCDedValidContain::~QoCDedValidContain() = default;

int32_t QoCDedValidContain::_validate(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return 0;
        if (list_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        // Whole entries are compared: with the list "01 02" the cell "01" passes, while "1" and
        // "01 02" fail.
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

int32_t QoCDedValidContain::_validate(const std::u16string* value) {
    try {
        if (value == nullptr)
            return 0;
        const std::string ansi = CodePage932::ToAnsi(*value);
        return _validate(&ansi);
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E, CatchAll::kLogOnly);
    }
}

}  // namespace tovrel
