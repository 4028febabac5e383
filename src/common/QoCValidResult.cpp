/*
 * Collects validation errors as row, column and message number, answers whether a cell or row
 * already has one, and finally turns them into one comma-separated text. The entry list and the
 * index are filled together by AddError and emptied together by Clear, so lookups agree with the
 * list. GetInstance creates a process-wide collector on first use, and AddErrors writes to that
 * one. TakeDetailErrorInfo ends a round: it leaves the collector empty.
 */
#include "common/QoCValidResult.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/ErrorTable.h"

namespace tovrel {

// Lookups by cell and by row, kept beside the entry list so that the
// questions asked per cell and per record never scan the list.
struct QoCValidResult::Index {
    std::unordered_set<uint64_t> cells;
    std::unordered_set<int32_t> rows;

    static uint64_t CellKey(int32_t row, int32_t column) {
        // Row 2, column 3 gives 0x0000000200000003. Going through uint32_t keeps a negative column
        // from sign-extending over the row half.
        return static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32 |
               static_cast<uint32_t>(column);
    }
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

std::unique_ptr<QoCValidResult>& ProcessInstance() {
    static std::unique_ptr<QoCValidResult> instance;
    return instance;
}

bool EntryLess(const ValidResultEntry& a, const ValidResultEntry& b) {
    if (a.row != b.row)
        return a.row < b.row;
    if (a.column != b.column)
        return a.column < b.column;
    return a.messageNo < b.messageNo;
}

void AppendEntryText(const ValidResultEntry& e, std::u16string& out) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%05d-%03d-", e.row, e.column);
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<char16_t>(buffer[i]));
    out += ErrorTable::Row(e.messageNo).code;
}

}  // namespace

QoCValidResult::QoCValidResult() : index_(std::make_unique<Index>()) {}

// Defined here because destroying index_ needs the complete Index type.
QoCValidResult::~QoCValidResult() = default;

QoCValidResult& QoCValidResult::GetInstance() {
    std::unique_ptr<QoCValidResult>& instance = ProcessInstance();
    if (!instance)
        instance = std::make_unique<QoCValidResult>();
    return *instance;
}

void QoCValidResult::ReleaseInstance() {
    // References obtained from GetInstance dangle after this; the next GetInstance starts with an
    // empty collector.
    ProcessInstance().reset();
}

void QoCValidResult::AddErrors(const std::vector<ValidResultEntry>& entries) {
    QoCValidResult& target = GetInstance();
    if (&entries == &target.entries_) {
        // Growing entries_ may reallocate it under the loop that reads it. The copy has another
        // address, so the nested call takes the normal path.
        const std::vector<ValidResultEntry> copy = entries;  // appending to itself
        AddErrors(copy);
        return;
    }
    target.entries_.reserve(target.entries_.size() + entries.size());
    for (const ValidResultEntry& e : entries)
        target.AddError(e.messageNo, e.row, e.column);
}

void QoCValidResult::AddError(int32_t messageNo, int32_t row, int32_t column) {
    entries_.push_back(ValidResultEntry{row, column, messageNo});
    index_->Add(row, column);
}

void QoCValidResult::SetUnexpectedError() {
    Clear();
    AddError(HCD6000E, 0, 0);
}

void QoCValidResult::Clear() {
    entries_.clear();
    index_->Clear();
}

bool QoCValidResult::HasErrors() const {
    return !entries_.empty();
}

bool QoCValidResult::HasErrorAt(int32_t row, int32_t column) const {
    return index_->cells.count(Index::CellKey(row, column)) != 0;
}

bool QoCValidResult::HasErrorInRow(int32_t row) const {
    return index_->rows.count(row) != 0;
}

const std::vector<ValidResultEntry>& QoCValidResult::GetErrorList() const {
    return entries_;
}

std::u16string QoCValidResult::TakeDetailErrorInfo() {
    std::sort(entries_.begin(), entries_.end(), EntryLess);
    // std::unique drops only neighbouring duplicates, hence the sort first.
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    if (entries_.empty()) {
        Clear();
        return std::u16string();
    }
    if (entries_.size() > kMaxDetailEntries) {
        // Leaves room for the marker, so the text lists exactly kMaxDetailEntries entries. The
        // index still knows the dropped cells until Clear below.
        entries_.resize(kMaxDetailEntries - 1);
        AddError(HCD6021E, 0, 0);  // stays last, after the sorted entries
    }
    std::u16string text;
    // Row 12, column 3 with HCD6034E gives "00012-003-HCD6034E", 18 characters plus a comma.
    text.reserve(entries_.size() * 20);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i != 0)
            text.push_back(u',');
        AppendEntryText(entries_[i], text);
    }
    Clear();
    return text;
}

}  // namespace tovrel
