#pragma once

#include <string>
#include <vector>

namespace tovrel {

// One stored CSV record: its trimmed values and its 1-based record number.
class QoCDedRecordData {
public:
    QoCDedRecordData(std::vector<std::string> columns, int recordNumber)
        : columns(std::move(columns)), recordNumber(recordNumber) {}
    virtual ~QoCDedRecordData() = default;

    std::vector<std::string> columns;
    int recordNumber;
};

}  // namespace tovrel
