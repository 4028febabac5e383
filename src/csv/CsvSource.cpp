/*
 * Loads CSV text from a file or from prepared caller input and keeps its parsed values as offsets,
 * turned back into views or strings on request. StartRecords wipes the previous read and takes
 * ownership of the new text; AddValue then appends cells to a pending record, which is either
 * stored by adding its end to firstCell_ or removed by DropPending. offsets_ and lengths_ run in
 * parallel, one entry a cell, and firstCell_ cuts them into records. Lookups go through stored_,
 * so a reader made on another source shares this code.
 */
#include "csv/CsvSource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <tovrel/platform/CodePage932.h>
#include "common/ErrorTable.h"
#include "common/RunContext.h"
#include "common/Unexpected.h"
#include "platform/ReadableFile.h"

namespace tovrel {

namespace {

constexpr const char* kReadFile = "CsvSource::ReadFileText";
constexpr const char* kReadData = "CsvSource::ReadDataText";

constexpr size_t kFirstCells = 64;  // room for values made when there is none

}  // namespace

std::unique_ptr<char[]> CsvSource::ReadFileText(const std::u16string& path) {
    try {
        const std::optional<ReadableFile> file = ReadableFile::Open(path);
        if (!file) {
            TOVREL_UNEXPECTED(errors_, kReadFile);
            return nullptr;
        }
        const std::optional<uint64_t> size = file->Size();
        if (!size) {
            TOVREL_UNEXPECTED(errors_, kReadFile);
            return nullptr;
        }
        // The limit itself passes: 19922944 bytes are read, 19922945 fail with HCD6063E before a
        // buffer is allocated.
        if (*size > kMaxFileSize) {
            errors_.AddError(HCD6063E, 0, 0);
            return nullptr;
        }
        // Below the limit, so it fits a size_t on every build.
        const auto bytes = static_cast<size_t>(*size);
        std::unique_ptr<char[]> buffer;
        try {
            buffer = std::make_unique_for_overwrite<char[]>(bytes + 1);
        } catch (const std::bad_alloc&) {
            // The file's buffer: logged as a failed allocation.
            TOVREL_UNEXPECTED_MSG(errors_, kReadFile, logmsg::kAllocFailed);
            return nullptr;
        }
        // A file that shrinks or grows while it is read has no one
        // content to check: it fails instead of losing records.
        if (!file->ReadExactly(buffer.get(), bytes)) {
            TOVREL_UNEXPECTED(errors_, kReadFile);
            return nullptr;
        }
        buffer[bytes] = '\0';
        if (std::memchr(buffer.get(), '\0', bytes) != nullptr) {
            // A NUL would end the text there and drop every later
            // record; a file saved as UTF-16 is full of them.
            errors_.AddError(HCD6023E, 0, 0);
            return nullptr;
        }
        return buffer;
    } catch (...) {
        return CaughtUnexpected(errors_, kReadFile, std::unique_ptr<char[]>());
    }
}

// Nothing is measured or searched here: the state set in the input decides, and only kText hands
// over bytes, moved out of the by-value argument.
std::optional<std::string> CsvSource::ReadDataText(CsvInput text) {
    try {
        switch (text.state) {
            case CsvInput::State::kText:
                return std::move(text.bytes);
            case CsvInput::State::kOverLimit:
                errors_.AddError(HCD6063E, 0, 0);
                return std::nullopt;
            case CsvInput::State::kHasNul:
                errors_.AddError(HCD6023E, 0, 0);
                return std::nullopt;
            case CsvInput::State::kNotText:
                break;
        }
        TOVREL_UNEXPECTED(errors_, kReadData);
        return std::nullopt;
    } catch (...) {
        return CaughtUnexpected(errors_, kReadData, std::optional<std::string>());
    }
}

// Goes back to zero records. Views handed out earlier end here, as the buffers they point into are
// given up.
void CsvSource::Forget() {
    ++readId_;  // GetCell's copies are of an earlier read
    offsets_.clear();
    lengths_.clear();
    longLengths_.clear();
    // One 0 must remain: RecordCount is the size less one, and back() marks where the pending
    // record starts.
    firstCell_.assign(1, 0);
    places_.clear();
    pendingPlace_ = Place();
    assembled_.clear();
    fileText_.reset();
    dataText_.clear();
    dataText_.shrink_to_fit();
    text_ = "";
}

void CsvSource::StartRecords(std::unique_ptr<char[]> text) {
    Forget();
    fileText_ = std::move(text);
    if (fileText_)
        text_ = fileText_.get();
}

void CsvSource::StartRecords(std::string text) {
    Forget();
    dataText_ = std::move(text);
    // Taken after the move, since a short string keeps its characters inside the object and so
    // changes address.
    text_ = dataText_.c_str();
}

void CsvSource::ReserveCells(size_t count) {
    offsets_.reserve(count);
    lengths_.reserve(count);
}

void CsvSource::AddValue(std::string_view value, bool inText) {
    size_t offset = inText ? static_cast<size_t>(value.data() - text_) : assembled_.size();
    // Offsets have 31 bits, as the top bit tells the two buffers apart: a value at 16 in
    // assembled_ is stored as 0x80000010. A start at 0x80000000 or later throws before anything is
    // changed.
    if (offset >= kAssembled || value.size() > UINT32_MAX)
        throw std::length_error("CSV value beyond the stored range");
    if (!inText)
        offset |= kAssembled;
    // Lengths 0 to 254 fit the byte. A 300-byte value as cell 7 stores 255 there and the pair (7,
    // 300) in longLengths_.
    const bool isLong = value.size() >= kLongLength;
    // Room first, doubling when full: a failed append below leaves no
    // half-stored value.
    if (offsets_.size() == offsets_.capacity() || lengths_.size() == lengths_.capacity())
        ReserveCells(std::max<size_t>(kFirstCells, 2 * offsets_.size()));
    if (isLong)
        longLengths_.emplace_back(static_cast<uint32_t>(offsets_.size()),
                                  static_cast<uint32_t>(value.size()));
    if (!inText) {
        try {
            assembled_.append(value);
        } catch (...) {
            // Takes the entry back; otherwise it would name a cell that was not stored, and the
            // next long value would add a second entry for the same index.
            if (isLong)
                longLengths_.pop_back();
            throw;
        }
    }
    // Neither append can throw now, as room was made above, so the two vectors stay the same
    // length.
    offsets_.push_back(static_cast<uint32_t>(offset));
    lengths_.push_back(isLong ? kLongLength : static_cast<uint8_t>(value.size()));
}

std::optional<CsvSource::Place> CsvSource::PlaceOf(int recordIndex) const noexcept {
    const auto& places = stored_->places_;
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= places.size())
        return std::nullopt;
    return places[static_cast<size_t>(recordIndex)];
}

// Cuts the cells back to the end of the last stored record. Bytes that dropped values put in
// assembled_ stay there until the next read.
void CsvSource::DropPending() noexcept {
    const uint32_t first = firstCell_.back();
    offsets_.resize(first);
    lengths_.resize(first);
    while (!longLengths_.empty() && longLengths_.back().first >= first)
        longLengths_.pop_back();
}

std::string_view CsvSource::ViewOf(size_t index) const noexcept {
    const CsvSource& stored = *stored_;
    const uint32_t offset = stored.offsets_[index];
    size_t length = stored.lengths_[index];
    if (length == kLongLength) {
        const auto found = std::lower_bound(
            stored.longLengths_.begin(), stored.longLengths_.end(), index,
            [](const std::pair<uint32_t, uint32_t>& entry, size_t at) { return entry.first < at; });
        length = found->second;  // every long value has its entry
    }
    // The base is looked up at each call because assembled_ may move as it grows, while the
    // offsets stay right.
    const char* base = (offset & kAssembled) != 0 ? stored.assembled_.data() : stored.text_;
    return std::string_view(base + (offset & ~kAssembled), length);
}

// firstCell_ has one entry more than there are records, so record + 1 is in range. With {0, 3, 5},
// record 1 has 5 - 3 = 2 columns.
int CsvSource::ColumnCount(int recordIndex) const noexcept {
    if (recordIndex < 0 || recordIndex >= RecordCount())
        return 0;
    const auto record = static_cast<size_t>(recordIndex);
    const std::vector<uint32_t>& firstCell = stored_->firstCell_;
    return static_cast<int>(firstCell[record + 1] - firstCell[record]);
}

// A bad record index gives 0 columns, so this one test covers both indexes.
std::optional<std::string_view> CsvSource::Cell(int recordIndex, int columnIndex) const noexcept {
    if (columnIndex < 0 || columnIndex >= ColumnCount(recordIndex))
        return std::nullopt;
    return ViewOf(stored_->firstCell_[static_cast<size_t>(recordIndex)] +
                  static_cast<size_t>(columnIndex));
}

const std::string* CsvSource::GetCell(int recordIndex, int columnIndex) const {
    const int columns = ColumnCount(recordIndex);
    if (columnIndex < 0 || columnIndex >= columns)
        return nullptr;
    RecordCopies& copies = copies_;
    // A read id is at least 1 once records exist, as Forget counts up first, so 0 can mark copies
    // as stale.
    const uint64_t readId = stored_->readId_;
    if (copies.readId != readId || copies.record != recordIndex) {
        // Marked stale first: a failure below leaves no half-made record.
        copies.readId = 0;
        const auto count = static_cast<size_t>(columns);
        if (copies.values.size() < count)
            copies.values.resize(count);
        const size_t first = stored_->firstCell_[static_cast<size_t>(recordIndex)];
        for (size_t column = 0; column < count; ++column)
            copies.values[column].assign(ViewOf(first + column));
        copies.readId = readId;
        copies.record = recordIndex;
    }
    return &copies.values[static_cast<size_t>(columnIndex)];
}

}  // namespace tovrel
