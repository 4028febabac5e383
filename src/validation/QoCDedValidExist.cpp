/*
 * Tests for emptiness in two ways: the _validate overloads look at one value, while _validates
 * looks at the cells named by checkColumns_ and joins them by the word in conditions_. A result of
 * 0 means passed.
 */
#include "validation/QoCDedValidExist.h"

#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/QoCDebugDump.h"
#include "common/Unexpected.h"

namespace tovrel {

QoCDedValidExist::QoCDedValidExist(int32_t column, int32_t messageNo)
    : QoCDedValidItem(column, messageNo) {}

QoCDedValidExist::~QoCDedValidExist() = default;

// The item's own message wins; HCD6034E stands in when messageNo_ is 0.
int32_t QoCDedValidExist::EmptyResult() const {
    return messageNo_ != 0 ? messageNo_ : HCD6034E;
}

// Blanks count as a value: nothing is trimmed here.
int32_t QoCDedValidExist::_validate(const std::string* cell) {
    return (cell == nullptr || cell->empty()) ? EmptyResult() : 0;
}

int32_t QoCDedValidExist::_validate(const std::u16string* value) {
    return (value == nullptr || value->empty()) ? EmptyResult() : 0;
}

int32_t QoCDedValidExist::_validates() {
    try {
        if (HasPriorError())
            return 0;
        // The first empty cell decides, and with no columns the test passes. For the cells "12"
        // and "", "and" gives HCD6034E where "or" gives 0.
        if (conditions_ == u"and") {
            for (const int32_t c : checkColumns_) {
                if (CellText(c).empty())
                    return HCD6034E;
            }
            return 0;
        }
        // With no columns nothing is filled, so HCD6034E results.
        if (conditions_ == u"or") {
            for (const int32_t c : checkColumns_) {
                if (!CellText(c).empty())
                    return 0;
            }
            return HCD6034E;
        }
        TOVREL_LOG("QoCDedValidExist::_validates", logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return CaughtUnexpected("QoCDedValidExist::_validates", HCD6000E, CatchAll::kLogOnly);
    }
}

}  // namespace tovrel
