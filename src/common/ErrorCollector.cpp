#include "common/ErrorCollector.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/ErrorTable.h"

namespace tovrel {

// Lookups by cell and by row, kept beside the entry list so that the
// questions asked per cell and per record never scan the list.
struct ErrorCollector::Index {
    struct CellHasher {
        size_t operator()(uint64_t key) const { return CellHash(key); }
    };
    std::unordered_set<uint64_t, CellHasher> cells;
    std::unordered_set<int32_t> rows;

    void Add(int32_t row, int32_t column) {
        cells.insert(CellKey(row, column));
        rows.insert(row);
    }
    void Clear() {
        cells.clear();
        rows.clear();
    }
};

namespace {

bool EntryLess(const RecordedError& a, const RecordedError& b) {
    if (a.row != b.row)
        return a.row < b.row;
    if (a.column != b.column)
        return a.column < b.column;
    return a.messageNo < b.messageNo;
}

void AppendEntryText(const RecordedError& e, std::u16string& out) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%05d-%03d-", e.row, e.column);
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char16_t>(buffer[i]));
    out += ErrorTable::Row(e.messageNo).code;
}

}  // namespace

uint64_t ErrorCollector::CellKey(int32_t row, int32_t column) {
    return static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32 | static_cast<uint32_t>(column);
}

uint32_t ErrorCollector::CellHash(uint64_t key) {
    // The row, multiplied by an odd constant, spreads records over the
    // buckets; the column is added so that the cells of one record, which
    // are asked about one after the other, stay in neighbouring buckets.
    const auto row = static_cast<uint32_t>(key >> 32);
    const auto column = static_cast<uint32_t>(key);
    return row * 0x9e3779b1u + column;
}

ErrorCollector::ErrorCollector() : index_(std::make_unique<Index>()) {}

ErrorCollector::~ErrorCollector() = default;

void ErrorCollector::AddErrors(const std::vector<RecordedError>& entries) {
    if (&entries == &entries_) {
        // Appending to itself: the copy holds the entries while they grow.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const std::vector<RecordedError> copy = entries;
        AddErrors(copy);
        return;
    }
    entries_.reserve(entries_.size() + entries.size());
    for (const RecordedError& e : entries)
        AddError(e.messageNo, e.row, e.column);
}

void ErrorCollector::AddError(int32_t messageNo, int32_t row, int32_t column) {
    entries_.push_back(RecordedError{row, column, messageNo});
    index_->Add(row, column);
}

void ErrorCollector::SetUnexpectedError() {
    Clear();
    AddError(HCD6000E, 0, 0);
}

void ErrorCollector::Clear() {
    entries_.clear();
    index_->Clear();
}

bool ErrorCollector::HasErrors() const {
    return !entries_.empty();
}

bool ErrorCollector::HasErrorAt(int32_t row, int32_t column) const {
    return index_->cells.count(CellKey(row, column)) != 0;
}

bool ErrorCollector::HasErrorInRow(int32_t row) const {
    return index_->rows.count(row) != 0;
}

const std::vector<RecordedError>& ErrorCollector::GetErrorList() const {
    return entries_;
}

std::vector<RecordedError> ErrorCollector::TakeDetailErrors() {
    std::sort(entries_.begin(), entries_.end(), EntryLess);
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    lastFound_ = static_cast<int64_t>(entries_.size());
    if (entries_.size() > kMaxDetailEntries) {
        entries_.resize(kMaxDetailEntries - 1);
        entries_.push_back(RecordedError{0, 0, HCD6021E});  // stays last, after the sorted entries
    }
    std::vector<RecordedError> taken = std::move(entries_);
    Clear();
    return taken;
}

std::u16string ErrorCollector::TakeDetailText() {
    return DetailText(TakeDetailErrors());
}

std::u16string ErrorCollector::DetailText(const std::vector<RecordedError>& entries) {
    std::u16string text;
    text.reserve(entries.size() * 20);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i != 0)
            text.push_back(u',');
        AppendEntryText(entries[i], text);
    }
    return text;
}

std::u16string ErrorCollector::EntryText(const RecordedError& entry) {
    std::u16string text;
    AppendEntryText(entry, text);
    return text;
}

}  // namespace tovrel
