// What the validation definition of a form says about the CSV columns, for
// the error report: each column's name, which columns a check looks at
// together (a date in three columns, a period's start and end), so that the
// grid can show an error's partners, and the numbers a hint quotes. Read
// from the library's description of the form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <tovrel/tovrel.h>

namespace tovrel::cli {

// The numbers a length or range check of the definition tests a cell
// against, as the definition writes them; empty when not given.
struct CheckNumbers {
    std::string exactLength;  // length "value"
    std::string maxLength;    // length "max"
    std::string min;          // range "min"
    std::string max;          // range "max"
};

// The columns of an era year or an era date that a check of the
// definition reads together (era code, year of era, and for a date month
// and day; 1-based, 0 for none), and the era codes its era column's list
// takes (empty when the definition gives no list).
struct EraColumns {
    long era = 0;
    long year = 0;
    long month = 0;
    long day = 0;
    std::vector<std::string> codes;
};

class DefinitionColumns {
public:
    // The form's columns as the library describes them for a run of this
    // kind and version from the folder. Knows nothing when the form cannot
    // be described (an unknown kind, a file that does not load).
    static DefinitionColumns Read(const std::string& definitions, const std::string& kind,
                                  const std::string& version);
    static DefinitionColumns Of(const FormInfo& form);

    // 1-based column -> name (UTF-8), as errors name their columns.
    const std::map<long, std::string>& Names() const { return names_; }
    // The columns of a record of the form; 0 when not known.
    long ColumnCount() const { return columnCount_; }
    // The column and every column that some check of the definition looks at
    // or reports at together with it.
    std::set<long> Partners(long column) const;
    // The columns and all their partners. Each check is expanded once
    // however many of its columns are asked for, so the cost stays that of
    // the definition's size plus the answer's.
    std::set<long> WithPartners(const std::set<long>& columns) const;
    // The numbers of the length and range checks of the column that report
    // the code (both merged when both do); null when none does.
    const CheckNumbers* NumbersOf(long column, const std::string& code) const;
    // The era year or era date the column is part of (its era code, year,
    // month or day column); null when it is part of none. A column of
    // several: the first check's.
    const EraColumns* EraOf(long column) const;

private:
    void AddCheck(const std::set<long>& columns);
    void AddNumbers(long column, const CheckInfo& check);
    void AddEra(long column, const CheckInfo& check);
    void AddEraCodes();

    std::map<long, std::string> names_;
    // Each check's columns once, and for each column the checks naming it:
    // storing every column against every other grows with the square of a
    // check's width.
    std::vector<std::vector<long>> checks_;
    std::map<long, std::vector<size_t>> checksOf_;
    // (column, code) -> the numbers its checks test against.
    std::map<std::pair<long, std::string>, CheckNumbers> numbers_;
    long columnCount_ = 0;  // the form's; 0 when the file names none
    // The era checks' columns, each column -> its index there; the lists
    // of the columns' "contain" checks.
    std::vector<EraColumns> eras_;
    std::map<long, size_t> eraOf_;
    std::map<long, std::string> lists_;
};

}  // namespace tovrel::cli
