// The CSV records with errors of a run, as the library split them: the
// report's grid shows their cells, the error list a cell's value.
//
// Used on the tool's main thread only, after the run has ended.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <tovrel/tovrel.h>

namespace tovrel::cli {

class CsvRecords {
public:
    // (record, column) -> nothing: the cells to keep of records not kept whole.
    using CellSet = std::set<std::pair<long, long>>;

    // The records of a run's result (its records with errors): the cells of
    // the wanted records are kept whole and the wanted cells one by one
    // (100 000 errors of a 224-column form keep their cells, not 10 000
    // records). count: the records the run read.
    static CsvRecords FromRecords(const std::vector<Record>& records, long count,
                                  const std::set<long>& wanted, const CellSet& cells = {});
    // The bytes of a CSV file as a check or file conversion reads them;
    // nothing when the file cannot be read or is larger than a run reads.
    static std::optional<std::string> ReadFile(const std::string& path);

    // The number of records (at most the record limit).
    long Count() const { return count_; }
    // The cells of a wanted record; null for any other. Of a record far
    // wider than any form only the first cells are kept (see Width).
    const std::vector<std::string>* Cells(long number) const;
    // The number of values a wanted record has in the text; 0 for any other.
    size_t Width(long number) const;
    // A cell (1-based column) of a wanted record or a wanted cell; null for
    // any other, and for a column the record does not have.
    const std::string* Cell(long number, long column) const;
    // The file's line (1-based) on which a record given starts; 0 for any
    // other number.
    long LineOf(long number) const;

private:
    long count_ = 0;
    std::map<long, long> lines_;  // record -> the line it starts on
    std::map<long, std::vector<std::string>> cells_;
    std::map<long, size_t> widths_;  // wanted records not kept whole
    std::map<std::pair<long, long>, std::string> someCells_;
};

}  // namespace tovrel::cli
