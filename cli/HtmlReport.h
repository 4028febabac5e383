// The error report of a run as one self-contained HTML page: no network
// access, readable and printable without scripts (a small inline script
// only adds filtering by code and column).
//
// The page holds the run's summary and its errors by code; the errors of
// the whole file, of whole records and of the arguments; and the records
// that have errors as a grid, each erroneous cell highlighted with its codes
// and messages written beside its value. Records without errors are
// summarised in ranges ("records 120–4000: no errors"), so that the page
// grows with the errors, not with the file. The grid shows the first two
// columns (kind code, grouping code), the columns that have errors, and the
// columns that a check of the definition looks at together with them.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CsvRecords.h"
#include "DefinitionColumns.h"
#include "ErrorEntries.h"

namespace tovrel::cli {

struct HtmlReportInput {
    std::string operation;  // check, convert, convert-data
    std::string kind;
    std::string formVersion;
    std::string file;  // the CSV file, as given
    std::string definitions;
    std::string result;   // the tool's summary line
    std::string written;  // when and by what the page was written
    long records = 0;
    bool failed = false;  // the run found errors or could not be run
    const std::vector<ErrorEntry>* errors = nullptr;
    // The records; null when the CSV could not be read, and the grid then
    // shows the erroneous cells without values.
    const CsvRecords* csv = nullptr;
    const DefinitionColumns* columns = nullptr;  // names and partners; null for none
    std::map<long, std::string> argumentNames;   // argument number -> option
};

class HtmlReport {
public:
    // Writes the page to out; the caller checks the stream for errors.
    static void Write(const HtmlReportInput& input, std::FILE* out);
};

}  // namespace tovrel::cli
