// The error report of a run as one self-contained HTML page: no network
// access, readable without scripts (a small inline script adds filtering
// by code and column, and pages a long list).
//
// The page holds the run's summary, and above all else how far checking got
// when it stopped early; the errors by code and by column and code; the
// errors of the whole file, of whole records and of the arguments; the
// records that have errors as a grid, each erroneous cell marked with its
// codes and messages beside its value; and every error in a flat list.
//
// The grid shows the first kGridRecords records with errors. Records
// between them are summarised in ranges, and only records that were checked
// are ever said to have no errors. Its columns are the columns that say
// whose certificate a record is, the columns with errors and the columns
// that a check of the definition looks at together with them; the record's
// heading names the columns of its errors, so that none is off-screen
// without a sign. Printed on A4, the page leaves the grid out and prints
// the list. The list is written out whole up to kWholeList errors; beyond
// that its first page is written out and the script pages the rest from a
// compact data block, so that 100 000 errors stay a page of a few MB; it
// prints all of a filter's errors when they are at most kWholeList, else
// the page shown.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "RunReport.h"
#include "ToolLanguage.h"

namespace tovrel::cli {

struct HtmlReportInput {
    Language language = Language::kJapanese;
    std::string operation;  // check, convert, convert-data
    std::string kind;
    std::string formVersion;
    std::string file;  // the CSV file, as given
    std::string definitions;
    std::string result;   // the tool's summary line
    std::string stop;     // how far checking got; empty when it went over everything
    std::string written;  // when and by what the page was written
    bool failed = false;  // the run found errors or could not be run
    // The run, completed by RunDetails: its errors, records, names. When it
    // holds no records (the CSV could not be read), the grid shows the
    // erroneous cells without values.
    const RunReport* run = nullptr;
    std::vector<long> contextColumns;  // shown in every grid, in this order
};

class HtmlReport {
public:
    // Records with errors shown in the grid at most.
    static constexpr size_t kGridRecords = 200;
    // Errors written out whole in the list at most; more are paged.
    static constexpr size_t kWholeList = 5000;
    // Errors on one page of a paged list.
    static constexpr size_t kListPage = 1000;

    // Writes the page to out; the caller checks the stream for errors.
    static void Write(const HtmlReportInput& input, std::FILE* out);
    // The same page, appended to page.
    static void Write(const HtmlReportInput& input, std::string& page);
};

}  // namespace tovrel::cli
