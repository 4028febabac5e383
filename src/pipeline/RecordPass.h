// The whole-file passes over a run's CSV records: the checks of every
// record through the validation tree, the checks across records (grouping
// limits, values that must agree within a group) and, for a conversion, the
// documents of the template tree.
//
// One run at a time, on the run's thread. The definition given to the
// constructor must outlive the pass; the record sets, stores and run
// contexts passed to the operations need live only for the call. The
// record's own checks of a large file may run ahead on helper threads
// (RecordCheckHelpers); everything else, and what the pass records, stays
// on the run's thread in record order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "output/DocumentStore.h"

namespace tovrel {

class CsvRecordSet;
class FormDefinition;
class RecordCheckHelpers;
class RunContext;

class RecordPass {
public:
    // Records into the run's collector errors; definition and errors must
    // outlive the pass.
    RecordPass(FormDefinition& definition, ErrorCollector& errors);

    // Results: kNoError when no record has an error; HCD6000E when the pass
    // stopped (the unexpected error recorded); otherwise the last message
    // number found, every error recorded in the collector. A cancelled pass
    // ends early with the result so far, its errors forgotten.
    //
    // The checks of every record (the definition's validation tree).
    [[nodiscard]] MessageNo CheckAllRecords(CsvRecordSet* recordSet, const RunContext* job);
    // The checks, and the documents of the template tree written into
    // output; after any error output holds no documents.
    [[nodiscard]] MessageNo CheckAndBuildAllRecords(DocumentStore& output, CsvRecordSet* recordSet,
                                                    const std::u16string& softwareName,
                                                    const std::u16string& producerName,
                                                    const RunContext* job);
    // The checks across records for one record; its errors are kept apart
    // until the pass ends.
    [[nodiscard]] MessageNo CheckAcrossRecords(const CsvRecordSet* recordSet, int32_t recordIndex);

    // The records whose own checks ran to their end in the last pass (a
    // pass stopped by a failure or a cancellation counts those before).
    int32_t CheckedRecords() const { return checkedRecords_; }
    // Of those, the records whose own checks a helper thread made.
    int32_t HelpedRecords() const { return helpedRecords_; }

private:
    // Empties the per-pass state and takes the file kind code.
    void StartPass(const CsvRecordSet& recordSet);
    // One pass over every record: its checks, then afterChecks (false stops
    // the pass with HCD6000E), progress and the cancel flag. A cancelled pass
    // forgets its errors and sets cancelled; at the end the errors across
    // records join the collector.
    MessageNo PassOverRecords(CsvRecordSet& recordSet, const RunContext* job,
                              const std::function<bool(int32_t)>& afterChecks, bool& cancelled);
    // The record's own checks (taken from the helpers when they have made
    // them), then the checks across records; the last error found goes to
    // result. False when the pass must stop.
    bool CheckRecord(CsvRecordSet& recordSet, int32_t recordIndex, RecordCheckHelpers* helpers,
                     MessageNo& result);

    FormDefinition& definition_;
    ErrorCollector& errors_;
    std::u16string fileKindCode_;
    ErrorCollector interRecordErrors_;
    std::map<std::string, std::vector<std::string>> firstValues_;
    std::map<std::string, int32_t> recordCounts_;
    int32_t checkedRecords_ = 0;
    int32_t helpedRecords_ = 0;
};

}  // namespace tovrel
