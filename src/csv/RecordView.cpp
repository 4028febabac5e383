/*
 * Forwards lookups to a source after checking the record index against the count given to Show;
 * the column index goes on unchecked.
 */
#include "csv/RecordView.h"

#include "csv/CsvSource.h"

namespace tovrel {

void RecordView::Show(const CsvSource* source, int count) {
    source_ = source;
    // A null source forces the count to 0, so GetCount agrees with the lookups.
    count_ = source != nullptr ? count : 0;
}

int RecordView::GetCount() const {
    return count_;
}

const std::string* RecordView::GetColumnValue(int recordIndex, int columnIndex) const {
    if (source_ == nullptr || recordIndex < 0 || recordIndex >= count_)
        return nullptr;
    return source_->GetCell(recordIndex, columnIndex);
}

}  // namespace tovrel
