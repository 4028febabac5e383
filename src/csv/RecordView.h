// A list of CSV records that other code owns, read by record and column.
#pragma once

#include <string>
#include <vector>

#include "csv/CsvRecord.h"

namespace tovrel {

// A list of records it does not own.
// Read by one run at a time; the records must outlive the view (the
// record set keeps both).
class RecordView {
public:
    void Add(const CsvRecord* record);
    int GetCount() const;
    // The value at (record, column), 0-based; null outside the records.
    const std::string* GetColumnValue(int recordIndex, int columnIndex) const;
    void AddRange(const std::vector<const CsvRecord*>& list);

private:
    std::vector<const CsvRecord*> records_;
};

}  // namespace tovrel
