/*
 * Reports missing input. A lone cell or value is judged by itself, and its failure carries the
 * item's own message number when one is set. A record is judged over checkColumns_, where
 * conditions_ selects whether all listed cells or at least one must be filled, and failure there
 * is HCD6034E.
 */
#include "validation/ExistCheck.h"

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"

namespace tovrel {

ExistCheck::ExistCheck(int32_t column, MessageNo messageNo) : CheckItem(column, messageNo) {}

MessageNo ExistCheck::EmptyResult() const {
    return messageNo_ != kNoError ? messageNo_ : HCD6034E;
}

// Blanks count as a value: nothing is trimmed here.
MessageNo ExistCheck::TestCell(const std::string* cell) {
    return (cell == nullptr || cell->empty()) ? EmptyResult() : kNoError;
}

MessageNo ExistCheck::TestValue(const std::u16string* value) {
    return (value == nullptr || value->empty()) ? EmptyResult() : kNoError;
}

MessageNo ExistCheck::TestColumns() {
    try {
        if (HasPriorError())
            return kNoError;
        // With no columns listed, "and" passes and "or" fails, since neither loop runs.
        if (conditions_ == u"and") {
            for (const int32_t c : checkColumns_) {
                if (CellText(c).empty())
                    return HCD6034E;
            }
            return kNoError;
        }
        if (conditions_ == u"or") {
            for (const int32_t c : checkColumns_) {
                if (!CellText(c).empty())
                    return kNoError;
            }
            return HCD6034E;
        }
        TOVREL_LOG("ExistCheck::TestColumns", logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected("ExistCheck::TestColumns", HCD6000E);
    }
}

}  // namespace tovrel
