// Splits the CSV text into records, applies the file-level checks and
// offers the stored records by (record, column).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/QoCValidResult.h"
#include "csv/QoCDedCsvFile.h"
#include "csv/QoCDedGeneric.h"
#include "csv/QoCDedRecordData.h"

namespace tovrel {

class QoCDedCsvDedReport : public QoCDedCsvFile {
public:
    static constexpr int kMaxRecords = 10000;

    QoCDedCsvDedReport();
    ~QoCDedCsvDedReport() override;

    bool Parse(const char* text, const RunContext* job) override;
    bool ValidateRecord(const std::vector<std::string>& record) override;
    bool ValidateCsv() override;
    bool CopyRecords() override;
    QoCDedGeneric* GetGenericReport() override;
    // Null for an index outside the stored records.
    const std::string* GetColumnValue(int recordIndex, int columnIndex) const override;

    bool ColumnTerm(std::string& value, std::vector<std::string>& record, bool endOfRecord);

private:
    // ColumnTerm on a value that may still lie in the text being parsed.
    bool TermValue(std::string_view value, std::vector<std::string>& record, bool endOfRecord);
    // Stores a checked record of more than one column.
    bool StoreRecord(std::vector<std::string>& record);

    std::vector<std::unique_ptr<QoCDedRecordData>> recordData_;
    QoCDedGeneric generic_;
    QoCValidResult fileErrors_;
    int recordCounter_ = 0;
};

}  // namespace tovrel
