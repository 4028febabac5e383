/*
 * Takes the records of a CSV set through their checks in index order and, in a conversion, passes
 * each record to the template tree straight after its checks. CheckAllRecords and
 * CheckAndBuildAllRecords both reset the per-pass state with StartPass and then share the loop in
 * PassOverRecords, differing there only in the callback. Errors go to two collectors: errors_
 * takes those of a record's own checks at once, while interRecordErrors_ holds those across
 * records until the loop ends. A result of HCD6000E ends the pass wherever it arises, and
 * exceptions are turned into it.
 */
#include "pipeline/RecordPass.h"

#include <memory>

#include <tovrel/platform/CodePage932.h>
#include "common/RunContext.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "definition/FormDefinition.h"
#include "definition/GroupValueTable.h"
#include "pipeline/RecordCheckHelpers.h"

namespace tovrel {

namespace {

// The count of a code starts at 1 and is tested with >= before it grows, so the 100th record is
// accepted and the 101st is the first reported.
constexpr int32_t kGroupLimit = 100;
constexpr int32_t kDonorGroupLimit = 1010;  // kind "004"

// An absent cell reads as an empty one, so the two count as equal when values are compared.
std::string_view CellView(const CsvRecordSet& report, int32_t record, int column) {
    return report.Cell(record, column).value_or(std::string_view());
}

}  // namespace

RecordPass::RecordPass(FormDefinition& definition, ErrorCollector& errors)
    : definition_(definition), errors_(errors) {}

// Must run before the loop: counts and first values left from another pass would be held against
// this one's records. The kind code comes from record 0 alone and picks the group limit for the
// whole set.
void RecordPass::StartPass(const CsvRecordSet& recordSet) {
    interRecordErrors_.Clear();
    recordCounts_.clear();
    firstValues_.clear();
    fileKindCode_ = CodePage932::ToWide(CellView(recordSet, 0, 0));
}

// Only an error overwrites result, so a later record without errors doesn't hide an earlier one:
// an error at record 3 is still the result after a faultless record 4.
bool RecordPass::CheckRecord(CsvRecordSet& recordSet, int32_t recordIndex,
                             RecordCheckHelpers* helpers, MessageNo& result) {
    MessageNo r = kNoError;
    if (helpers != nullptr && helpers->TakeChecked(recordIndex, errors_, r))
        ++helpedRecords_;
    else
        r = definition_.ValidationReport().CheckRecord(&recordSet, recordIndex);
    // Leaves result untouched; the caller returns HCD6000E itself.
    if (r == HCD6000E)
        return false;
    if (r != kNoError)
        result = r;

    // A record that failed any check of its own takes no part in the checks
    // across records, so the first error-free record of a code is its
    // reference.
    if (definition_.IsGrouped() && !CellView(recordSet, recordIndex, 1).empty() &&
        !errors_.HasErrorInRow(recordIndex + 1)) {
        // A record that doesn't get here isn't counted towards its code's limit either.
        r = CheckAcrossRecords(&recordSet, recordIndex);
        if (r == HCD6000E)
            return false;
        if (r != kNoError)
            result = r;
    }
    return true;
}

MessageNo RecordPass::CheckAllRecords(CsvRecordSet* recordSet, const RunContext* job) {
    constexpr const char* kMethod = "RecordPass::CheckAllRecords";
    try {
        if (recordSet == nullptr || definition_.Reports().empty()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return HCD6000E;
        }
        StartPass(*recordSet);
        bool cancelled = false;
        return PassOverRecords(
            *recordSet, job, [](int32_t) { return true; }, cancelled);
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, HCD6000E);
    }
}

MessageNo RecordPass::PassOverRecords(CsvRecordSet& recordSet, const RunContext* job,
                                      const std::function<bool(int32_t)>& afterChecks,
                                      bool& cancelled) {
    const int32_t count = recordSet.RecordCount();
    MessageNo result = kNoError;
    checkedRecords_ = 0;
    helpedRecords_ = 0;
    // The helpers' checks see only the record they check, so they agree
    // with the run's collector only while it holds no error from before.
    const std::unique_ptr<RecordCheckHelpers> helpers =
        errors_.HasErrors() ? nullptr : RecordCheckHelpers::Start(definition_, recordSet);
    for (int32_t i = 0; i < count; ++i) {
        if (!CheckRecord(recordSet, i, helpers.get(), result))
            return HCD6000E;
        // Set before afterChecks, so a record whose conversion fails still counts as checked.
        checkedRecords_ = i + 1;
        if (!afterChecks(i))
            return HCD6000E;
        RunContext::ReportProgress(job, i + 1, count);
        if (RunContext::IsCancelled(job)) {
            // Both collectors are emptied, so the merge after the loop adds nothing. The result
            // keeps the last number found.
            errors_.Clear();
            interRecordErrors_.Clear();
            cancelled = true;
            break;
        }
    }
    // Merged only now because CheckRecord asks errors_ whether a record failed its own checks. The
    // early returns above skip this merge.
    if (interRecordErrors_.HasErrors())
        errors_.AddErrors(interRecordErrors_.GetErrorList());
    return result;
}

MessageNo RecordPass::CheckAndBuildAllRecords(DocumentStore& output, CsvRecordSet* recordSet,
                                              const std::u16string& softwareName,
                                              const std::u16string& producerName,
                                              const RunContext* job) {
    constexpr const char* kMethod = "RecordPass::CheckAndBuildAllRecords";
    try {
        if (recordSet == nullptr || definition_.Reports().size() < 2) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return HCD6000E;
        }
        StartPass(*recordSet);
        if (!recordSet->CopyRecords()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return HCD6000E;
        }
        const RecordView* generic = recordSet->View();
        if (generic == nullptr) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return HCD6000E;
        }
        ReportNode& templateReport = definition_.TemplateReport();
        if (!definition_.Kind().empty())
            templateReport.SetRunInfo(definition_.GroupingFlag(), definition_.Kind(),
                                      definition_.Version());

        const ErrorCollector& collector = errors_;
        // From the first error on nothing more is converted and what was
        // converted is dropped; checking goes on to the last record.
        const auto convert = [&](int32_t i) {
            // Both collectors are asked because errors across records haven't joined errors_ yet.
            // If record 5 brings the first error, the documents of records 0 to 4 are dropped in
            // its own call, and later calls find nothing left to clear.
            if (!collector.HasErrors() && !interRecordErrors_.HasErrors())
                return templateReport.WriteNode(output, generic, i, softwareName, producerName);
            if (!output.keys.empty() || !output.documents.empty() || !output.grouping.empty())
                output.ClearDocuments();
            return true;
        };
        bool cancelled = false;
        const MessageNo result = PassOverRecords(*recordSet, job, convert, cancelled);
        // A cancelled pass has no errors left to show that its documents are void, so they are
        // dropped here, which also skips the closing steps below.
        if (cancelled)
            output.ClearDocuments();
        if (result == HCD6000E)
            return HCD6000E;
        if (!output.documents.empty()) {
            templateReport.AddDeferredRoots(output);
            if (!templateReport.CloseDocuments(output))
                return HCD6000E;
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, HCD6000E);
    }
}

// Counts the record under its code, then compares it with the first record of that code. A record
// over the limit returns before the comparison.
MessageNo RecordPass::CheckAcrossRecords(const CsvRecordSet* recordSet, int32_t recordIndex) {
    constexpr const char* kMethod = "RecordPass::CheckAcrossRecords";
    try {
        if (recordSet == nullptr) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return HCD6000E;
        }
        const int32_t row = recordIndex + 1;
        const std::string* code = recordSet->GetCell(recordIndex, 1);
        if (code == nullptr)
            return kNoError;

        // Count. Records beyond the limit are each reported and not counted.
        auto counted = recordCounts_.find(*code);
        if (counted == recordCounts_.end()) {
            recordCounts_.emplace(*code, 1);
        } else {
            const bool donor = fileKindCode_ == u"004";
            if (counted->second >= (donor ? kDonorGroupLimit : kGroupLimit)) {
                const MessageNo messageNo = donor ? HCD6160E : HCD6027E;
                interRecordErrors_.AddError(messageNo, row, 0);
                return messageNo;
            }
            // Only accepted records raise the count, so it stays at the limit however many more
            // follow.
            ++counted->second;
        }

        // Agreement with the first record of the code.
        const GroupValueRow* columns = GroupValueTable::Find(CellView(*recordSet, recordIndex, 0));
        if (columns == nullptr)
            return kNoError;
        auto first = firstValues_.find(*code);
        if (first == firstValues_.end()) {
            // Values are stored flat, entry by entry and column by column; the comparison below
            // must walk them in the same order.
            std::vector<std::string> values;
            values.reserve(static_cast<size_t>(columns->valueCount));
            for (const GroupValueEntry& entry : columns->entries)
                for (int column : entry.columns)
                    values.emplace_back(CellView(*recordSet, recordIndex, column));
            firstValues_.emplace(*code, std::move(values));
            return kNoError;
        }
        const std::vector<std::string>& stored = first->second;
        MessageNo result = kNoError;
        size_t position = 0;
        for (const GroupValueEntry& entry : columns->entries) {
            bool differs = false;
            for (int column : entry.columns) {
                // The stored list can be shorter when the first record's column 0 led to another
                // set of columns; missing values then read as empty.
                const std::string_view reference = position < stored.size()
                                                       ? std::string_view(stored[position])
                                                       : std::string_view();
                if (CellView(*recordSet, recordIndex, column) != reference)
                    differs = true;
                // Moves on even after a difference. With entries {5, 6} and {9}, stopping at
                // column 5 would compare column 9 with the stored value of column 6.
                ++position;
            }
            if (differs) {
                // One error per entry, however many of its columns differ, placed at the first:
                // columns count from 0 here and from 1 in errors, so {5, 6} reports 6. An entry
                // without columns never differs, so front() has an element.
                interRecordErrors_.AddError(HCD6064E, row, entry.columns.front() + 1);
                result = HCD6064E;
            }
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, HCD6000E);
    }
}

}  // namespace tovrel
