// Splits the CSV text into records, applies the file-level checks and
// offers the stored records by (record, column).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ErrorCollector.h"
#include "csv/CsvRecord.h"
#include "csv/CsvSource.h"
#include "csv/RecordView.h"

namespace tovrel {

class CsvRecordSet : public CsvSource {
public:
    static constexpr int kMaxRecords = 10000;

    CsvRecordSet();
    ~CsvRecordSet() override;

    bool Parse(const char* text, const RunContext* job) override;
    bool ValidateRecord(const std::vector<std::string>& record) override;
    bool CheckFileLevel() override;
    bool CopyRecords() override;
    RecordView* View() override;
    // Null for an index outside the stored records.
    const std::string* GetColumnValue(int recordIndex, int columnIndex) const override;

    bool ColumnTerm(std::string& value, std::vector<std::string>& record, bool endOfRecord);

private:
    // ColumnTerm on a value that may still lie in the text being parsed.
    bool TermValue(std::string_view value, std::vector<std::string>& record, bool endOfRecord);
    // Stores a checked record of more than one column.
    bool StoreRecord(std::vector<std::string>& record);

    std::vector<std::unique_ptr<CsvRecord>> recordData_;
    RecordView generic_;
    ErrorCollector fileErrors_;
    int recordCounter_ = 0;
};

}  // namespace tovrel
