// The errors of one run. Each run owns one collector and hands it to every
// object of the run that records or asks about errors; private collectors
// gather the errors of one pass before they are handed over. There is no
// process-wide collector: runs side by side never see each other's errors.
//
// No lock of its own: a collector is used by one thread at a time (the
// thread of the run that owns it).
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

    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    // Appends each entry, in order (entries may be this collector's own).
    void AddErrors(const std::vector<RecordedError>& entries);

    void AddError(int32_t messageNo, int32_t row, int32_t column);
    // Afterwards the collector holds exactly HCD6000E at row 0, column 0.
    void SetUnexpectedError();
    void Clear();
    bool HasErrors() const;
    bool HasErrorAt(int32_t row, int32_t column) const;
    bool HasErrorInRow(int32_t row) const;
    const std::vector<RecordedError>& GetErrorList() const;
    // The errors as the detail error text lists them: sorted by row,
    // column and message number, each once; over kMaxDetailEntries the
    // first kMaxDetailEntries - 1 and HCD6021E at row 0 last. Empties the
    // collector.
    std::vector<RecordedError> TakeDetailErrors();
    // DetailText(TakeDetailErrors()).
    std::u16string TakeDetailText();
    // The distinct errors the last TakeDetailErrors found, also those
    // beyond the cap; 0 before the first.
    int64_t LastFound() const { return lastFound_; }
    // Whether the last TakeDetailErrors left errors out for the cap.
    bool LastTruncated() const { return lastFound_ > static_cast<int64_t>(kMaxDetailEntries); }

    // The detail error text of entries: each "rrrrr-ccc-HCDnnnnE" (row and
    // column with at least five and three digits), separated by commas.
    static std::u16string DetailText(const std::vector<RecordedError>& entries);
    // One entry of that text.
    static std::u16string EntryText(const RecordedError& entry);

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
    int64_t lastFound_ = 0;
};

}  // namespace tovrel
