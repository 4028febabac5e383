/*
 * Keeps what a report needs from a run's records in maps keyed by record number. FromRecords fills
 * them once, and the const getters only look things up. A wanted record goes whole into cells_,
 * any other leaves just its chosen cells in someCells_, and both get an entry in lines_.
 */
#include "CsvRecords.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tovrel::cli {

CsvRecords CsvRecords::FromRecords(const std::vector<Record>& records, long count,
                                   const std::set<long>& wanted, const CellSet& cells) {
    CsvRecords kept;
    kept.count_ = count;
    for (const Record& record : records) {
        const long number = record.number;
        kept.lines_[number] = record.line;
        if (wanted.count(number) != 0) {
            kept.cells_[number] = record.cells;
            // An entry is made only when the record had more values than cells kept; Width falls
            // back to the cell count otherwise.
            if (record.value_count > record.cells.size())
                kept.widths_[number] = static_cast<size_t>(record.value_count);
            continue;
        }
        // The set is ordered by record, then column, so this starts at the record's first chosen
        // cell and stops at the next record.
        for (auto cell = cells.lower_bound({number, 1});
             cell != cells.end() && cell->first == number; ++cell) {
            const long column = cell->second;
            if (column >= 1 && static_cast<size_t>(column) <= record.cells.size())
                kept.someCells_[*cell] = record.cells[static_cast<size_t>(column - 1)];
        }
    }
    return kept;
}

// One open: the file's size is what is read of it, up to one byte past
// the largest a run reads.
std::optional<std::string> CsvRecords::ReadFile(const std::string& path) {
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    // With an error code, a missing path gives false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    // The last, short read fails the stream but still has a gcount, so its bytes are appended.
    while (bytes.size() <= kMaxCsvBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    // Tests bad, not fail, because reaching the end of the file also sets fail.
    if (in.bad() || bytes.size() > kMaxCsvBytes)
        return std::nullopt;
    return bytes;
}

long CsvRecords::LineOf(long number) const {
    const auto found = lines_.find(number);
    return found == lines_.end() ? 0 : found->second;
}

// Column 3 is index 2. For a record kept whole, someCells_ is not consulted.
const std::string* CsvRecords::Cell(long number, long column) const {
    if (const std::vector<std::string>* row = Cells(number))
        return column >= 1 && static_cast<size_t>(column) <= row->size()
                   ? &(*row)[static_cast<size_t>(column - 1)]
                   : nullptr;
    const auto found = someCells_.find({number, column});
    return found == someCells_.end() ? nullptr : &found->second;
}

// The pointer leads into this object's map and must not outlive it.
const std::vector<std::string>* CsvRecords::Cells(long number) const {
    const auto found = cells_.find(number);
    return found == cells_.end() ? nullptr : &found->second;
}

// A record of 500 values with 300 cells kept gives 500, not 300.
size_t CsvRecords::Width(long number) const {
    const auto wide = widths_.find(number);
    if (wide != widths_.end())
        return wide->second;
    const std::vector<std::string>* cells = Cells(number);
    return cells != nullptr ? cells->size() : 0;
}

}  // namespace tovrel::cli
