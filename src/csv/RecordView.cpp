#include "csv/RecordView.h"

namespace tovrel {

void RecordView::Add(const CsvRecord* record) {
    records_.push_back(record);
}

int RecordView::GetCount() const {
    return static_cast<int>(records_.size());
}

const std::string* RecordView::GetColumnValue(int recordIndex, int columnIndex) const {
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records_.size())
        return nullptr;
    const CsvRecord* record = records_[static_cast<size_t>(recordIndex)];
    if (record == nullptr)
        return nullptr;
    const std::span<const std::string> values = record->Values();
    if (columnIndex < 0 || static_cast<size_t>(columnIndex) >= values.size())
        return nullptr;
    return &values[static_cast<size_t>(columnIndex)];
}

void RecordView::AddRange(const std::vector<const CsvRecord*>& list) {
    for (const CsvRecord* record : list)
        Add(record);
}

}  // namespace tovrel
