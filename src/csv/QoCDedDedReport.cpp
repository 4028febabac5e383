/*
 * Keeps record pointers in insertion order and answers lookups by record and column, checking both
 * indexes and the stored pointer before a value is read. Null pointers are stored and counted too,
 * so a record index below GetCount can still give null.
 */
#include "csv/QoCDedDedReport.h"

namespace tovrel {

void QoCDedDedReport::Add(const QoCDedRecordData* record) {
    records_.push_back(record);
}

int QoCDedDedReport::GetCount() const {
    return static_cast<int>(records_.size());
}

const std::string* QoCDedDedReport::GetColumnValue(int recordIndex, int columnIndex) const {
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records_.size())
        return nullptr;
    const QoCDedRecordData* record = records_[static_cast<size_t>(recordIndex)];
    if (record == nullptr)
        return nullptr;
    const std::span<const std::string> values = record->Values();
    if (columnIndex < 0 || static_cast<size_t>(columnIndex) >= values.size())
        return nullptr;
    // The span is only a view, so this address outlives it and stays good while the strings behind
    // it do.
    return &values[static_cast<size_t>(columnIndex)];
}

void QoCDedDedReport::AddRange(const std::vector<const QoCDedRecordData*>& list) {
    for (const QoCDedRecordData* record : list)
        Add(record);
}

}  // namespace tovrel
