// The error collector. One process-wide instance (GetInstance) is what every
// step records into; private instances gather the errors of one pass.
// No lock of its own: one run at a time uses the process-wide instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/RecordedError.h"

namespace tovrel {

class ErrorCollector {
public:
    static constexpr size_t kMaxDetailEntries = 100000;

    ErrorCollector();
    ~ErrorCollector();

    static ErrorCollector& GetInstance();
    static void ReleaseInstance();
    // Appends each entry, in order, to the process-wide collector.
    static void AddErrors(const std::vector<RecordedError>& entries);

    void AddError(int32_t messageNo, int32_t row, int32_t column);
    // Afterwards the collector holds exactly HCD6000E at row 0, column 0.
    void SetUnexpectedError();
    void Clear();
    bool HasErrors() const;
    bool HasErrorAt(int32_t row, int32_t column) const;
    bool HasErrorInRow(int32_t row) const;
    const std::vector<RecordedError>& GetErrorList() const;
    // Sorted, de-duplicated, capped detail error text; empties the collector.
    std::u16string TakeDetailText();

    // The cell index's key and hash. The hash mixes both halves of the key
    // into 32 bits, the same on every build, so that cells differing only in
    // the row land in different buckets also where size_t has 32 bits (a
    // plain truncation would keep only the column there).
    static uint64_t CellKey(int32_t row, int32_t column);
    static uint32_t CellHash(uint64_t key);

private:
    struct Index;
    std::vector<RecordedError> entries_;
    std::unique_ptr<Index> index_;
};

}  // namespace tovrel
