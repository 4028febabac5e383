// A list of CSV records that other code owns, read by record and column.
#pragma once

#include <string>
#include <vector>

#include "csv/QoCDedRecordData.h"

namespace tovrel {

// A list of records it does not own.
class QoCDedDedReport {
public:
    virtual void Add(const QoCDedRecordData* record);
    virtual int GetCount() const;
    // The value at (record, column), 0-based; null outside the records.
    virtual const std::string* GetColumnValue(int recordIndex, int columnIndex) const;
    virtual void AddRange(const std::vector<const QoCDedRecordData*>& list);

protected:
    ~QoCDedDedReport() = default;
    std::vector<const QoCDedRecordData*> records_;
};

}  // namespace tovrel
