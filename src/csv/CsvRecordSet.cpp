#include "csv/CsvRecordSet.h"

#include <array>
#include <new>
#include <optional>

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
        if (!text || !Parse(text.get(), job))
            return false;
        if (RunContext::IsCancelled(job))
            return true;
        text.reset();  // the records hold copies; the checks need no text
        return CheckFileLevel();
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ReadFile", false);
    }
}

bool CsvRecordSet::ReadData(const VARIANT& csvData, const std::u16string& kindCode, int columnCount,
                            const RunContext* job, DataSize size) {
    try {
        SetRun(kindCode, columnCount);
        const std::optional<std::string> text = ReadDataText(csvData, size);
        if (!text || !Parse(text->c_str(), job))
            return false;
        if (RunContext::IsCancelled(job))
            return true;
        return CheckFileLevel();
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ReadData", false);
    }
}

// One pass over the bytes. A field that is one run of ordinary bytes is
// trimmed and stored straight from the text; only fields with a quoted
// part are put together in the reused value buffer first.
bool CsvRecordSet::Parse(const char* text, const RunContext* job) {
    try {
        if (text == nullptr) {
            TOVREL_UNEXPECTED(errors_, "CsvRecordSet::Parse");
            return false;
        }
        std::string value;
        std::vector<std::string> record;
        const char* p = text;
        for (;;) {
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
            const bool ok = TermValue(field, record, endOfRecord);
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

bool CsvRecordSet::ColumnTerm(std::string& value, std::vector<std::string>& record,
                              bool endOfRecord) {
    try {
        const bool ok = TermValue(value, record, endOfRecord);
        value.clear();
        return ok;
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::ColumnTerm", false);
    }
}

bool CsvRecordSet::TermValue(std::string_view value, std::vector<std::string>& record,
                             bool endOfRecord) {
    record.emplace_back(Trimmed(value));
    if (!endOfRecord)
        return true;
    if (!ValidateRecord(record)) {
        record.clear();
        return false;
    }
    if (record.size() == 1) {  // blank or single-column line: never stored
        record.clear();
        return true;
    }
    return StoreRecord(record);
}

bool CsvRecordSet::StoreRecord(std::vector<std::string>& record) {
    const size_t columns = record.size();
    ++recordCounter_;
    records_.push_back(std::move(record));
    record = std::vector<std::string>();
    try {
        recordData_.push_back(CsvRecord::Sharing(records_.back(), recordCounter_));
    } catch (const std::bad_alloc&) {
        // Own block: the record just stored is dropped again so that the two
        // lists stay the same length.
        records_.pop_back();
        TOVREL_UNEXPECTED_MSG(errors_, "CsvRecordSet::ColumnTerm", logmsg::kNewFailed);
        return false;
    }
    // The next record most likely has as many columns as this one.
    record.reserve(columns);
    return true;
}

bool CsvRecordSet::ValidateRecord(const std::vector<std::string>& record) {
    try {
        if (record.empty() || (record.size() == 1 && record[0].empty()))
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
        if (record[0].empty())
            fileErrors_.AddError(HCD6024E, row, 1);
        else if (record[0] != kindCode_)
            fileErrors_.AddError(HCD6025E, row, 1);
        else if (static_cast<int64_t>(record.size()) != columnCount_)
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

bool CsvRecordSet::CopyRecords() {
    try {
        for (const std::unique_ptr<CsvRecord>& record : recordData_)
            generic_.Add(record.get());
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "CsvRecordSet::CopyRecords", false);
    }
}

}  // namespace tovrel
