#include "CsvRecords.h"

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/ErrorCollector.h"
#include "csv/CsvRecordSet.h"
#include "platform/FileSystem.h"

namespace tovrel::cli {

CsvRecords CsvRecords::FromText(const std::string& ansi, const std::set<long>& wanted,
                                const CellSet& cells) {
    CsvRecords records;
    {
        ErrorCollector ignored;  // the run has reported its errors already
        CsvRecordSet parser(ignored);
        // At the record limit the parser stops with the records read so far,
        // which are all the component numbers.
        parser.Parse(ansi.c_str(), nullptr);
        records.count_ = parser.RecordCount();
        for (const long number : wanted) {
            if (number < 1 || number > records.count_)
                continue;
            const int index = static_cast<int>(number - 1);
            std::vector<std::string>& row = records.cells_[number];
            for (int column = 0;; ++column) {
                const std::string* cell = parser.GetCell(index, column);
                if (cell == nullptr)
                    break;
                row.push_back(Utf8::FromUtf16(CodePage932::ToWide(*cell)));
            }
            if (parser.ValueCount(index) > row.size())
                records.widths_[number] = parser.ValueCount(index);
        }
        for (const auto& [number, column] : cells) {
            if (number < 1 || number > records.count_ || column < 1 || wanted.count(number) != 0)
                continue;
            const std::string* cell =
                parser.GetCell(static_cast<int>(number - 1), static_cast<int>(column - 1));
            if (cell != nullptr)
                records.someCells_[{number, column}] = Utf8::FromUtf16(CodePage932::ToWide(*cell));
        }
    }
    records.FindLines(ansi);
    return records;
}

// A record is stored when it has more than one column: blank lines and
// lines of one value get no number. A quote opens a quoted value only as
// the value's first byte; two quotes inside stand for one.
void CsvRecords::FindLines(const std::string& ansi) {
    long line = 1;
    long recordLine = 1;
    long columns = 1;
    bool quoted = false;
    bool valueStart = true;
    const auto endRecord = [&] {
        if (columns > 1 && static_cast<long>(lines_.size()) < count_)
            lines_.push_back(recordLine);
        columns = 1;
        valueStart = true;
    };
    for (size_t i = 0; i < ansi.size() && ansi[i] != '\0'; ++i) {
        const char c = ansi[i];
        const bool lineEnd =
            c == '\n' || (c == '\r' && (i + 1 >= ansi.size() || ansi[i + 1] != '\n'));
        if (quoted) {
            if (c == '"' && i + 1 < ansi.size() && ansi[i + 1] == '"')
                ++i;
            else if (c == '"')
                quoted = false;
            line += lineEnd ? 1 : 0;
            continue;
        }
        if (c == '"' && valueStart) {
            quoted = true;
            valueStart = false;
        } else if (c == ',') {
            ++columns;
            valueStart = true;
        } else if (c == '\r' || c == '\n') {
            endRecord();
            line += lineEnd ? 1 : 0;
            recordLine = line;
        } else {
            valueStart = false;
        }
    }
    endRecord();
}

long CsvRecords::LineOf(long number) const {
    if (number < 1 || number > static_cast<long>(lines_.size()))
        return 0;
    return lines_[static_cast<size_t>(number - 1)];
}

std::optional<std::string> CsvRecords::ReadFile(const std::string& path) {
    const std::u16string widePath = Utf8::ToUtf16(path);
    const std::optional<uint64_t> size = FileSystem::ReadableFileSize(widePath);
    if (!size || *size > CsvSource::kMaxFileSize)
        return std::nullopt;
    return FileSystem::ReadWholeFile(widePath);
}

const std::string* CsvRecords::Cell(long number, long column) const {
    if (const std::vector<std::string>* row = Cells(number))
        return column >= 1 && static_cast<size_t>(column) <= row->size()
                   ? &(*row)[static_cast<size_t>(column - 1)]
                   : nullptr;
    const auto found = someCells_.find({number, column});
    return found == someCells_.end() ? nullptr : &found->second;
}

const std::vector<std::string>* CsvRecords::Cells(long number) const {
    const auto found = cells_.find(number);
    return found == cells_.end() ? nullptr : &found->second;
}

size_t CsvRecords::Width(long number) const {
    const auto wide = widths_.find(number);
    if (wide != widths_.end())
        return wide->second;
    const std::vector<std::string>* cells = Cells(number);
    return cells != nullptr ? cells->size() : 0;
}

}  // namespace tovrel::cli
