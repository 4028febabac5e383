// The run's two definition trees (validation, template), read from the two
// definition files, and the whole-file passes over the CSV records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/QoCValidResult.h"
#include "definition/QoCXDom.h"
#include "output/DocumentStore.h"
#include "output/QoCDedDataDefReport.h"

namespace tovrel {

class RunContext;
class QoCDedCsvDedReport;

class QoCDedDefinition {
public:
    QoCDedDefinition();
    virtual ~QoCDedDefinition();

    // definitionKind 1: validation (withValidators 1); 2: template (0).
    bool CreateDefinition(const std::u16string& path, int definitionKind,
                          const QoCDedCsvDedReport* csvReport, int& columnCount,
                          int withValidators);
    bool GetReportVR(const std::u16string& path, std::u16string& reportVR,
                     std::u16string& reportId);

    // 0 no error; 1 stop (unexpected error); otherwise the last message number.
    int32_t ValidateCsv(QoCDedCsvDedReport* csvReport, const RunContext* job);
    int32_t ValidateCsvMakeData(DocumentStore& output, QoCDedCsvDedReport* csvReport,
                                const std::u16string& softwareName,
                                const std::u16string& producerName, const RunContext* job);
    int32_t ValidateInterRecord(const QoCDedCsvDedReport* csvReport, int32_t recordIndex);

    // The certificate kind and form version that set-up checked (trimmed);
    // handed to the template report before documents are written.
    void SetCertificate(const std::u16string& kind, const std::u16string& version);

    QoCXDom& Parser() { return parser_; }
    int GroupingFlag() const { return groupingFlag_; }
    const std::vector<std::unique_ptr<QoCDedDataDefReport>>& Reports() const { return reports_; }
    const std::u16string& ReportId() const { return reportId_; }
    const std::u16string& ReportVersion() const { return reportVersion_; }

private:
    bool LoadAndParse(const std::u16string& path, const char* method);
    // The item elements below the report element the cursor stands on.
    bool ReadItems(QoCDedDataDefReport& report, int definitionKind,
                   const QoCDedCsvDedReport* csvReport, int withValidators);
    // Empties the per-pass state and takes the file kind code.
    void StartPass(const QoCDedCsvDedReport& csvReport);
    // The record's own checks, then the checks across records; 1 to stop.
    int32_t CheckRecord(QoCDedCsvDedReport& csvReport, int32_t recordIndex, int32_t& result);

    std::vector<std::unique_ptr<QoCDedDataDefReport>> reports_;
    std::u16string reportId_;
    std::u16string reportVersion_;
    std::u16string fileKindCode_;
    QoCXDom parser_;
    QoCValidResult interRecordErrors_;
    std::map<std::string, std::vector<std::string>> firstValues_;
    std::map<std::string, int32_t> recordCounts_;
    int groupingFlag_ = 0;
    std::u16string kind_;
    std::u16string version_;
};

}  // namespace tovrel
