// The stored records of a CSV source, read by record and column.
#pragma once

#include <string>

namespace tovrel {

class CsvSource;

// Sees the first records of a source it does not own. Read by one run at
// a time; the source must outlive the view (the record set keeps both).
class RecordView {
public:
    // Sees the first count records of source (none for null).
    void Show(const CsvSource* source, int count);
    int GetCount() const;
    // The value at (record, column), 0-based, as CsvSource::GetCell gives
    // it; null outside the records seen.
    const std::string* GetColumnValue(int recordIndex, int columnIndex) const;

private:
    const CsvSource* source_ = nullptr;
    int count_ = 0;
};

}  // namespace tovrel
