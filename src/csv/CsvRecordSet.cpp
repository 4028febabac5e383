#include "csv/CsvRecordSet.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>

#include <tovrel/platform/CodePage932.h>
#include "common/ErrorTable.h"
#include "common/RunContext.h"
#include "common/Text.h"
#include "common/Unexpected.h"

namespace tovrel {

namespace {

// Bytes that end a run of ordinary bytes outside a quoted part. A double
// quote is ordinary there: it only opens a quoted part as the first byte of
// a field, which the parser tests before it scans.
constexpr std::array<bool, 256> kPlainStops = [] {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>(',')] = true;
    stops[static_cast<unsigned char>('\r')] = true;
    stops[static_cast<unsigned char>('\n')] = true;
    stops[0] = true;
    return stops;
}();

// Bytes that end a run inside a quoted part.
constexpr std::array<bool, 256> kQuotedStops = [] {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>('"')] = true;
    stops[0] = true;
    return stops;
}();

inline const char* SkipTo(const char* p, const std::array<bool, 256>& stops) {
    while (!stops[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// Reads a quoted part that starts after its opening quote into value; two
// double quotes stand for one. Returns the position after the closing
// quote, or of the NUL that ends an unclosed part.
const char* ReadQuoted(const char* p, std::string& value) {
    for (;;) {
        const char* run = p;
        p = SkipTo(p, kQuotedStops);
        value.append(run, static_cast<size_t>(p - run));
        if (*p == '\0')
            return p;
        if (p[1] != '"')
            return p + 1;
        value.push_back('"');
        p += 2;
    }
}

bool IsBlankByte(unsigned char b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == '\v';
}

// The trimmed value. Most values need no trimming, and that can be told
// from their end bytes alone: a trim character starts with a blank byte or
// 0x81 (the ideographic space 0x81 0x40) and ends with a blank byte or
// 0x40, and a blank byte is never the second byte of a character. Only the
// other values take the walk over whole characters.
std::string_view Trimmed(std::string_view value) {
    if (value.empty())
        return value;
    const auto first = static_cast<unsigned char>(value.front());
    const auto last = static_cast<unsigned char>(value.back());
    if (!IsBlankByte(first) && first != 0x81 && !IsBlankByte(last) && last != 0x40)
        return value;
    return TrimAnsiView(value);
}

// The line ends in [from, to) as the parser ends lines: CR LF, LF or a
// lone CR (a CR at `to` followed by LF counts with it).
int32_t LineEnds(const char* from, const char* to) {
    int32_t ends = 0;
    for (const char* p = from; p < to; ++p)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
            ++ends;
    return ends;
}

}  // namespace

void CsvRecordSet::SetRun(const std::u16string& kindCode, int columnCount) {
    kindCode_ = CodePage932::ToAnsi(kindCode);
    columnCount_ = columnCount;
}

bool CsvRecordSet::ReadFile(const std::u16string& path, const std::u16string& kindCode,
                            int columnCount, const RunContext* job) {
    try {
        SetRun(kindCode, columnCount);
        std::unique_ptr<char[]> text = ReadFileText(path);
        if (!text)
            return false;
        StartRecords(std::move(text));  // kept: the stored values point into it
        if (!ParseText(job))
            return false;
        if (RunContext::IsCancelled(job))
            return true;
        return CheckFileLevel();
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ReadFile", false);
    }
}

bool CsvRecordSet::ReadData(CsvInput csvText, const std::u16string& kindCode, int columnCount,
                            const RunContext* job) {
    try {
        SetRun(kindCode, columnCount);
        std::optional<std::string> text = ReadDataText(std::move(csvText));
        if (!text)
            return false;
        StartRecords(std::move(*text));
        if (!ParseText(job))
            return false;
        if (RunContext::IsCancelled(job))
            return true;
        return CheckFileLevel();
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ReadData", false);
    }
}

bool CsvRecordSet::Parse(const char* text, const RunContext* job) {
    try {
        if (text == nullptr) {
            TOVREL_UNEXPECTED(errors_, "CsvRecordSet::Parse");
            return false;
        }
        StartRecords(std::string(text));
        return ParseText(job);
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::Parse", false);
    }
}

// One pass over the bytes. A field that is one run of ordinary bytes is
// trimmed and stored as its place in the text; only fields with a quoted
// part are put together in the reused value buffer first.
bool CsvRecordSet::ParseText(const RunContext* job) {
    try {
        generic_.Show(nullptr, 0);
        wide_.clear();
        skipped_ = 0;
        ReserveCells(ExpectedCells());
        std::string value;
        const char* const text = Text();
        const char* p = text;
        // Where the record being read starts and its line, counted as the
        // records are met, so that the text is walked once more at most.
        const char* recordStart = p;
        int32_t line = 1;
        const char* counted = p;
        for (;;) {
            if (recordStart == nullptr) {
                recordStart = p;
                line += LineEnds(counted, p);
                counted = p;
            }
            bool assembled = false;
            if (*p == '"') {
                p = ReadQuoted(p + 1, value);
                assembled = true;
            }
            const char* run = p;
            p = SkipTo(p, kPlainStops);
            std::string_view field(run, static_cast<size_t>(p - run));
            if (assembled) {
                value.append(field);
                field = value;
            }
            const char stop = *p;
            const bool endOfRecord = stop != ',';
            if (endOfRecord) {
                SetPendingPlace({line, static_cast<uint64_t>(recordStart - text),
                                 static_cast<uint64_t>(p - recordStart)});
                recordStart = nullptr;
            }
            const bool ok = TermValue(field, !assembled, endOfRecord);
            value.clear();
            if (stop == ',') {
                ++p;
                continue;
            }
            if (!ok || stop == '\0')
                return ok;
            p += (stop == '\r' && p[1] == '\n') ? 2 : 1;
            if (RunContext::IsCancelled(job))
                return true;
        }
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::Parse", false);
    }
}

// Room for the values of every line of the run's column count, but never
// for more values than the text has separators: grown by doubling instead,
// the list would end up to twice as large as needed and need both its old
// and new block while it moves. The separators are only counted when the
// column count promises more values than half the text's bytes (a faulty
// definition's, say).
size_t CsvRecordSet::ExpectedCells() const {
    if (columnCount_ <= 0)
        return 0;
    const std::string_view text(Text());
    size_t lines = 1;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++lines;
    const size_t full =
        std::min<size_t>(lines, kMaxRecords + 1) * static_cast<size_t>(columnCount_);
    if (full <= text.size() / 2)
        return full;
    const auto commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
    return std::min(full, lines + commas);
}

bool CsvRecordSet::ColumnTerm(std::string& value, bool endOfRecord) {
    try {
        const bool ok = TermValue(value, false, endOfRecord);
        value.clear();
        return ok;
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ColumnTerm", false);
    }
}

bool CsvRecordSet::TermValue(std::string_view value, bool inText, bool endOfRecord) {
    // A record with more values than the form has columns fails the file
    // (HCD6029E, or the file-level error held before it) whatever its
    // values are: one value more than the form's columns tells it, and the
    // rest are only counted, so that a line of millions of empty fields
    // costs its bytes, not a stored value each.
    const size_t kept =
        columnCount_ > 0 ? static_cast<size_t>(columnCount_) + 1 : kMaxValuesUnknownForm;
    if (PendingCount() < kept)
        AddValue(Trimmed(value), inText);
    else
        ++skipped_;
    if (!endOfRecord)
        return true;
    const size_t skipped = std::exchange(skipped_, 0);
    if (!ValidateRecord()) {
        DropPending();
        return false;
    }
    if (PendingCount() == 1) {  // blank or single-column line: never stored
        DropPending();
        return true;
    }
    return StoreRecord(skipped);
}

bool CsvRecordSet::StoreRecord(size_t skipped) {
    try {
        if (skipped > 0)
            wide_[RecordCount()] = PendingCount() + skipped;
        StorePending();
    } catch (const std::bad_alloc&) {
        DropPending();
        TOVREL_UNEXPECTED_MSG(errors_, "CsvRecordSet::ColumnTerm", logmsg::kNewFailed);
        return false;
    }
    return true;
}

bool CsvRecordSet::ValidateRecord() {
    try {
        const size_t columns = PendingCount();
        if (columns == 0 || (columns == 1 && PendingValue(0).empty()))
            return true;
        const int stored = RecordCount();
        if (stored >= kMaxRecords) {
            errors_.AddError(HCD6019E, 0, 0);
            TOVREL_LOG("CsvRecordSet::ValidateRecord", logmsg::kTooManyRecords);
            return false;
        }
        if (fileErrors_.HasErrors())
            return true;
        const int row = stored + 1;
        const std::string_view kind = PendingValue(0);
        if (kind.empty())
            fileErrors_.AddError(HCD6024E, row, 1);
        else if (kind != kindCode_)
            fileErrors_.AddError(HCD6025E, row, 1);
        else if (static_cast<int64_t>(columns) != columnCount_)
            fileErrors_.AddError(HCD6029E, row, 0);
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ValidateRecord", false);
    }
}

bool CsvRecordSet::CheckFileLevel() {
    try {
        if (!fileErrors_.HasErrors())
            return true;
        const RecordedError held = fileErrors_.GetErrorList().front();
        const char* logText = nullptr;
        switch (held.messageNo) {
            case HCD6024E:
                logText = logmsg::kKindEmpty;
                break;
            case HCD6025E:
                logText = logmsg::kKindDiffers;
                break;
            case HCD6029E:
                logText = logmsg::kColumnCount;
                break;
            default:
                TOVREL_UNEXPECTED(errors_, "CsvRecordSet::CheckFileLevel");
                return false;
        }
        errors_.AddError(held.messageNo, held.row, held.column);
        TOVREL_LOG("CsvRecordSet::CheckFileLevel", logText);
        return false;
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::CheckFileLevel", false);
    }
}

size_t CsvRecordSet::ValueCount(int recordIndex) const {
    const auto found = wide_.find(recordIndex);
    return found != wide_.end() ? found->second
                                : static_cast<size_t>(std::max(0, ColumnCount(recordIndex)));
}

bool CsvRecordSet::CopyRecords() {
    generic_.Show(this, RecordCount());
    return true;
}

}  // namespace tovrel
