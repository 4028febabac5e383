// Obtains the CSV text of a run (from a file or from the caller's text)
// in its 8-bit form under the size limit, and holds the records that the
// record set parses from it. One run at a time reads into a source; once
// read, its cells may be read as views (Cell) from several threads at once;
// GetCell, which makes copies, from one thread at a time. A reader made on
// a source (the protected constructor) reads that source's records with
// copies of its own, so that each thread can have one.
//
// A stored value is a place in the text that was read (most values are a
// run of the text's bytes, trimmed) or, for a value put together from
// quoted parts, in one buffer of such values: 5 bytes a cell (its offset
// and, for all but the rare long value, its length) instead of a string
// object each.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ErrorCollector.h"
#include "csv/CsvInput.h"

namespace tovrel {

class CsvSource {
public:
    static constexpr unsigned long long kMaxFileSize = 19922944;  // 19 MiB

    // A reader points into the storage of its source: neither moves.
    CsvSource(const CsvSource&) = delete;
    CsvSource& operator=(const CsvSource&) = delete;

    // The value at (record, column), 0-based; nothing outside the stored
    // records. The view lives until the next read.
    std::optional<std::string_view> Cell(int recordIndex, int columnIndex) const noexcept;
    // The same value as a string; null outside the stored records. The
    // string is the source's copy of the record's value: it lives until a
    // cell of another record is asked for or the source reads again. Throws
    // std::bad_alloc when no copy can be made.
    const std::string* GetCell(int recordIndex, int columnIndex) const;
    int RecordCount() const { return static_cast<int>(stored_->firstCell_.size()) - 1; }

    // Where a stored record lies in the text read: the 1-based line on
    // which it starts and its bytes without the line end.
    struct Place {
        int32_t line = 0;
        uint64_t offset = 0;
        uint64_t length = 0;
    };
    // The place of a stored record (0-based); nothing outside them.
    std::optional<Place> PlaceOf(int recordIndex) const noexcept;
    // The number of values of a stored record; 0 outside the stored records.
    int ColumnCount(int recordIndex) const noexcept;

protected:
    // Only a record set, which parses the text, is made. The run's errors
    // go to errors, which must outlive the source.
    explicit CsvSource(ErrorCollector& errors) : errors_(errors) {}
    // A reader of the records that `records` stores (or reads, when it is a
    // reader itself), with GetCell copies of its own; its errors go to
    // errors. `records` must outlive the reader and must not read again
    // while the reader is used; the reader itself never reads.
    CsvSource(ErrorCollector& errors, const CsvSource& records)
        : errors_(errors), stored_(records.stored_) {}

    // The whole file as NUL-terminated text; null, with the reason recorded,
    // when it cannot be read, is over kMaxFileSize bytes or holds a NUL.
    std::unique_ptr<char[]> ReadFileText(const std::u16string& path);
    // The caller's text, taken; nothing, with the reason recorded, when it
    // is refused (see CsvInput).
    std::optional<std::string> ReadDataText(CsvInput text);

    ErrorCollector& errors_;

    // Forget every record and value, and take text (NUL-terminated) as
    // the text read; a new read id makes every thread's copies stale.
    void StartRecords(std::unique_ptr<char[]> text);
    void StartRecords(std::string text);
    // Adds a value to the record being read: value lies in the text read
    // (inText) or anywhere else, when it is copied into assembled_. Throws
    // std::length_error for a value beyond the offsets a cell can hold.
    void AddValue(std::string_view value, bool inText);
    // Room for this many values in all (a hint: more can be stored).
    void ReserveCells(size_t count);
    // The values of the record being read (after the last stored one).
    size_t PendingCount() const { return offsets_.size() - firstCell_.back(); }
    std::string_view PendingValue(size_t index) const { return ViewOf(firstCell_.back() + index); }
    // The place of the record being read, stored with it.
    void SetPendingPlace(const Place& place) { pendingPlace_ = place; }
    // Stores the record being read; DropPending forgets it.
    void StorePending() {
        places_.push_back(pendingPlace_);
        try {
            firstCell_.push_back(static_cast<uint32_t>(offsets_.size()));
        } catch (...) {
            places_.pop_back();
            throw;
        }
    }
    void DropPending() noexcept;
    const char* Text() const { return text_; }

private:
    // An offset with this bit lies in assembled_, else in the text read.
    static constexpr uint32_t kAssembled = 0x80000000U;
    // A length of this or more is kept in longLengths_.
    static constexpr uint8_t kLongLength = 0xFF;

    void Forget();
    // Cell `index` of cells in storage order.
    std::string_view ViewOf(size_t index) const noexcept;

    // The text read, held in the form it was read in.
    std::unique_ptr<char[]> fileText_;
    std::string dataText_;
    const char* text_ = "";  // into one of them, NUL-terminated
    std::string assembled_;  // values put together from quoted parts
    // Every value, record after record, then the pending ones: where it
    // lies and its length (kLongLength: the length is in longLengths_,
    // by cell index, in cell order).
    std::vector<uint32_t> offsets_;
    std::vector<uint8_t> lengths_;
    std::vector<std::pair<uint32_t, uint32_t>> longLengths_;
    std::vector<uint32_t> firstCell_ = {0};  // each record's first value, then the end
    std::vector<Place> places_;              // each stored record's place
    Place pendingPlace_;
    uint64_t readId_ = 0;  // new with every read: tells GetCell's copies apart
    // The string copies of GetCell: the values of one record of one read,
    // made together at the record's first request.
    struct RecordCopies {
        uint64_t readId = 0;
        int record = -1;
        std::vector<std::string> values;
    };
    mutable RecordCopies copies_;
    // Whose records are read: this source's own, or for a reader those of
    // the source it was made on.
    const CsvSource* stored_ = this;
};

}  // namespace tovrel
