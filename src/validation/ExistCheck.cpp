#include "validation/ExistCheck.h"

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"

namespace tovrel {

ExistCheck::ExistCheck(int32_t column, int32_t messageNo) : CheckItem(column, messageNo) {}

ExistCheck::~ExistCheck() = default;

int32_t ExistCheck::EmptyResult() const {
    return messageNo_ != 0 ? messageNo_ : HCD6034E;
}

// Blanks count as a value: nothing is trimmed here.
int32_t ExistCheck::TestCell(const std::string* cell) {
    return (cell == nullptr || cell->empty()) ? EmptyResult() : 0;
}

int32_t ExistCheck::TestValue(const std::u16string* value) {
    return (value == nullptr || value->empty()) ? EmptyResult() : 0;
}

int32_t ExistCheck::TestColumns() {
    try {
        if (HasPriorError())
            return 0;
        if (conditions_ == u"and") {
            for (const int32_t c : checkColumns_) {
                if (CellText(c).empty())
                    return HCD6034E;
            }
            return 0;
        }
        if (conditions_ == u"or") {
            for (const int32_t c : checkColumns_) {
                if (!CellText(c).empty())
                    return 0;
            }
            return HCD6034E;
        }
        TOVREL_LOG("ExistCheck::TestColumns", logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return CaughtUnexpected("ExistCheck::TestColumns", HCD6000E, CatchAll::kLogOnly);
    }
}

}  // namespace tovrel
