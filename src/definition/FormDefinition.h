// The run's two definition trees (validation, template), read from the two
// definition files, and the whole-file passes over the CSV records.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ErrorCollector.h"
#include "output/DocumentStore.h"
#include "output/ReportNode.h"
#include "xml/DomCursor.h"

namespace tovrel {

class RunContext;
class CsvRecordSet;

// Which of a form's two definition files is read; the values are those the
// callers have always passed.
enum class DefinitionKind : int {
    kValidation = 1,  // the checks of every column (the "_vld" file)
    kTemplate = 2,    // the XML the records fill (the "_tpl" file)
};

class FormDefinition {
public:
    FormDefinition();
    ~FormDefinition();

    // Reads one definition file (the parser must be initialised) and adds
    // its report tree, which this object owns, to Reports(); columnCount
    // receives the file's column count. checks: kBuilt builds the item
    // checks (with the validation file), kLeftOut leaves them out (with the
    // template file). False with HCD6000E recorded; a tree read before
    // stays, a partly read one may stay as well and is not to be used.
    bool Load(const std::u16string& path, DefinitionKind definitionKind,
              const CsvRecordSet* recordSet, int& columnCount, NodeChecks checks);
    // The form version and report id a definition file names; false with
    // HCD6000E recorded when the file cannot be read or names none.
    bool ReadHeader(const std::u16string& path, std::u16string& reportVR, std::u16string& reportId);

    // The whole-file passes. Results: 0 no error; HCD6000E stop (the
    // unexpected error recorded); otherwise the last message number found,
    // every error recorded in the collector. A cancelled pass ends early
    // with the result so far.
    //
    // The checks of every record (the validation tree).
    int32_t CheckAllRecords(CsvRecordSet* recordSet, const RunContext* job);
    // The checks, and the documents of the template tree written into
    // output; after any error output holds no documents.
    int32_t CheckAndBuildAllRecords(DocumentStore& output, CsvRecordSet* recordSet,
                                    const std::u16string& softwareName,
                                    const std::u16string& producerName, const RunContext* job);
    // The checks across records (grouping limits, values that must agree
    // within a group) for one record.
    int32_t CheckAcrossRecords(const CsvRecordSet* recordSet, int32_t recordIndex);

    // The certificate kind and form version that set-up checked (trimmed);
    // handed to the template report before documents are written.
    void SetCertificate(const std::u16string& kind, const std::u16string& version);

    DomCursor& Parser() { return parser_; }
    // The form table's flag: 1 when records of the form may share a
    // grouping code (one document per code), else 0.
    int GroupingFlag() const { return groupingFlag_; }
    bool IsGrouped() const { return groupingFlag_ == 1; }
    const std::vector<std::unique_ptr<ReportNode>>& Reports() const { return reports_; }
    const std::u16string& ReportId() const { return reportId_; }
    const std::u16string& ReportVersion() const { return reportVersion_; }

private:
    bool LoadAndParse(const std::u16string& path, const char* method);
    // The item elements below the report element the cursor stands on.
    bool ReadItems(ReportNode& report, DefinitionKind definitionKind, const CsvRecordSet* recordSet,
                   NodeChecks checks);
    // Empties the per-pass state and takes the file kind code.
    void StartPass(const CsvRecordSet& recordSet);
    // One pass over every record: its checks, then afterChecks (false stops
    // the pass with HCD6000E), progress and the cancel flag. A cancelled pass
    // forgets its errors and sets cancelled; at the end the errors across
    // records join the collector. The result as ValidateCsv's.
    int32_t PassOverRecords(CsvRecordSet& recordSet, const RunContext* job,
                            const std::function<bool(int32_t)>& afterChecks, bool& cancelled);
    // The record's own checks, then the checks across records; 1 to stop.
    int32_t CheckRecord(CsvRecordSet& recordSet, int32_t recordIndex, int32_t& result);

    // The validation file's report comes first, the template file's second.
    ReportNode& ValidationReport() const { return *reports_[0]; }
    ReportNode& TemplateReport() const { return *reports_[1]; }

    std::vector<std::unique_ptr<ReportNode>> reports_;
    std::u16string reportId_;
    std::u16string reportVersion_;
    std::u16string fileKindCode_;
    DomCursor parser_;
    ErrorCollector interRecordErrors_;
    std::map<std::string, std::vector<std::string>> firstValues_;
    std::map<std::string, int32_t> recordCounts_;
    int groupingFlag_ = 0;
    std::u16string kind_;
    std::u16string version_;
};

}  // namespace tovrel
