// One stored CSV record: its values, owned or shared, and its record number.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tovrel {

// One stored CSV record: its trimmed values and its 1-based record number.
// Read by one run at a time. A shared record points into its record
// set's storage and must not outlive the record set.
class CsvRecord {
public:
    CsvRecord(std::vector<std::string> cells, int number)
        : columns(std::move(cells)), recordNumber(number) {}

    // A record that reads the values another owner keeps, unchanged and
    // alive for as long as this object lives (the CSV report stores every
    // value once and lets its record data see them through this).
    static std::unique_ptr<CsvRecord> Sharing(std::span<const std::string> values,
                                              int recordNumber) {
        auto record = std::make_unique<CsvRecord>(std::vector<std::string>(), recordNumber);
        record->shared_ = values;
        record->isShared_ = true;
        return record;
    }

    // The values, owned or shared.
    std::span<const std::string> Values() const {
        return isShared_ ? shared_ : std::span<const std::string>(columns);
    }

    // The owned values; empty for a record made by Sharing.
    std::vector<std::string> columns;
    int recordNumber;

private:
    std::span<const std::string> shared_;
    bool isShared_ = false;
};

}  // namespace tovrel
