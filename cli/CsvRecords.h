// The CSV records of a run as the component numbers them, read by the tool
// itself for the error report: the same record parser, so that record n of
// an error is record n here (blank and single-column lines get no number).
//
// Used on the tool's main thread only, after the run has ended.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovrel::cli {

class CsvRecords {
public:
    // (record, column) -> nothing: the cells to keep of records not kept whole.
    using CellSet = std::set<std::pair<long, long>>;

    // The records of an 8-bit (code page 932) CSV text, cut at its first NUL
    // as the component cuts it; the cells of the wanted records are kept
    // whole and the wanted cells one by one, converted to UTF-8 (100 000
    // errors of a 224-column form keep their cells, not 10 000 records).
    static CsvRecords FromText(const std::string& ansi, const std::set<long>& wanted,
                               const CellSet& cells = {});
    // The bytes of a CSV file as a check or file conversion reads them;
    // nothing when the file cannot be read or is larger than the component
    // reads.
    static std::optional<std::string> ReadFile(const std::string& path);

    // The number of records (at most the component's record limit).
    long Count() const { return count_; }
    // The cells of a wanted record; null for any other. Of a record far
    // wider than any form only the first cells are kept (see Width).
    const std::vector<std::string>* Cells(long number) const;
    // The number of values a wanted record has in the text; 0 for any other.
    size_t Width(long number) const;
    // A cell (1-based column) of a wanted record or a wanted cell; null for
    // any other, and for a column the record does not have.
    const std::string* Cell(long number, long column) const;
    // The file's line (1-based) on which a record starts; 0 for a number
    // that is no record. Lines end at CR LF, LF or CR, inside quotes too.
    long LineOf(long number) const;

private:
    // The start line of every record, found by the same record ends as the
    // parser's.
    void FindLines(const std::string& ansi);

    long count_ = 0;
    std::vector<long> lines_;  // record n starts on line lines_[n - 1]
    std::map<long, std::vector<std::string>> cells_;
    std::map<long, size_t> widths_;  // wanted records not kept whole
    std::map<std::pair<long, long>, std::string> someCells_;
};

}  // namespace tovrel::cli
