#include "validation/DuplicateCheck.h"

#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "validation/CellNumber.h"

namespace tovrel {

DuplicateCheck::DuplicateCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), value_(value) {}

MessageNo DuplicateCheck::TestColumns() {
    try {
        if (HasPriorError())
            return kNoError;
        MessageNo result = HCD6000E;
        if (value_ == u"GYY") {
            result = TestEraYear();
        } else if (value_ == u"GYY2") {
            result = TestEraYearPairsOfTwo();
        } else {
            TOVREL_LOG("DuplicateCheck::TestColumns", logmsg::kUnexpected);
        }
        // With errset the base records nothing, so an unexpected result is
        // recorded here rather than lost.
        if (result == HCD6000E && errset_)
            ReportError(column_, HCD6000E);
        return result;
    } catch (...) {
        const MessageNo failed = LoggedUnexpected("DuplicateCheck::TestColumns", HCD6000E);
        if (errset_)
            ReportError(column_, failed);
        return failed;
    }
}

MessageNo DuplicateCheck::TestEraYear() {
    // Every pair is compared with every later one, so a list longer than the
    // record has columns (it can only name some column twice) would cost the
    // square of a hostile definition's size in every record: refused as a
    // faulty definition before any pair is read.
    if (records_ != nullptr && !checkColumns_.empty() &&
        records_->GetCell(row_, static_cast<int32_t>(checkColumns_.size()) - 1) == nullptr) {
        TOVREL_LOG("DuplicateCheck::TestEraYear", logmsg::kWrongColumnCount);
        return HCD6000E;
    }
    // Every pair is converted before any comparison: a pair that cannot be
    // converted fails the whole check whatever comes before it.
    const size_t pairs = checkColumns_.size() / 2;
    years_.resize(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        years_[i] = ConvGYYToYYYY(checkColumns_[2 * i], checkColumns_[2 * i + 1]);
    }
    // Errors recorded below (errset) take a pair out of later comparisons,
    // so the collector is asked afresh each time.
    const ErrorCollector& collector = Errors();
    const auto usable = [&](size_t pair) {
        return !years_[pair].empty() &&
               !collector.HasErrorAt(row_ + 1, checkColumns_[2 * pair] + 1);
    };
    MessageNo result = kNoError;
    for (size_t i = 0; i < pairs; ++i) {
        if (!usable(i))
            continue;
        for (size_t j = i + 1; j < pairs; ++j) {
            if (!usable(j) || CompareStr(years_[i], years_[j]))
                continue;
            result = HCD6169E;
            if (errset_)
                ReportError(checkColumns_[2 * j], HCD6169E);
        }
    }
    return result;
}

MessageNo DuplicateCheck::TestEraYearPairsOfTwo() {
    if (checkColumns_.size() != 4) {
        TOVREL_LOG("DuplicateCheck::TestEraYearPairsOfTwo", logmsg::kTooFewColumns);
        return HCD6000E;
    }
    int numbers[4];
    for (size_t i = 0; i < 4; ++i)
        numbers[i] = CellNumber::Atoi(CellText(checkColumns_[i]));
    return numbers[0] == numbers[2] && numbers[1] == numbers[3] ? kNoError : HCD6174E;
}

}  // namespace tovrel
