/*
 * Turns the library's description of a form into lookup tables that the error report queries. Read
 * asks the engine for the form and passes it to Of, which walks the columns and their checks once
 * and files what each check contributes. Era codes are joined on only after that walk, because an
 * era check can stand on a column visited before the one holding its list. The query methods
 * afterwards only read the tables. Checks and era groups are referred to by their index in vectors
 * that only grow, so an index once stored stays right.
 */
#include "DefinitionColumns.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tovrel::cli {

namespace {

// The keywords of the checks whose numbers a hint quotes.
constexpr std::string_view kLengthKeyword = "length";
constexpr std::string_view kRangeKeyword = "range";
// The era check and the list check whose codes it names.
constexpr std::string_view kEraKeyword = "existDate2";
constexpr std::string_view kListKeyword = "contain";
// The columns an era check reads without a list: era, year, month, day.
constexpr long kEraDateColumns = 4;
constexpr long kEraYearColumns = 2;

// An attribute that is absent and one that is written empty both come back as an empty string,
// which CheckNumbers takes as "not given".
std::string AttributeOf(const CheckInfo& check, const char* name) {
    const auto found = check.attributes.find(name);
    return found == check.attributes.end() ? std::string() : found->second;
}

// The numbers of a list attribute ("13 14 15 16"), as written.
std::vector<long> NumbersIn(const std::string& text) {
    // Reading stops at the first thing that is not a number and keeps what came before it: "13 14
    // x 16" gives 13 and 14.
    std::vector<long> numbers;
    std::istringstream in(text);
    long number = 0;
    while (in >> number)
        numbers.push_back(number);
    return numbers;
}

}  // namespace

std::set<long> DefinitionColumns::Partners(long column) const {
    return WithPartners({column});
}

// Goes one step only: the loop runs over the columns asked for, not over the growing result. With
// checks on {1, 2} and {2, 3}, asking for 1 gives 1 and 2 but not 3.
std::set<long> DefinitionColumns::WithPartners(const std::set<long>& columns) const {
    std::set<long> result = columns;
    std::vector<bool> expanded(checks_.size(), false);
    for (const long column : columns) {
        const auto found = checksOf_.find(column);
        if (found == checksOf_.end())
            continue;
        for (const size_t check : found->second) {
            if (expanded[check])
                continue;
            expanded[check] = true;
            result.insert(checks_[check].begin(), checks_[check].end());
        }
    }
    return result;
}

void DefinitionColumns::AddCheck(const std::set<long>& columns) {
    // The index is taken before the append, so it is that of the entry added on the next line.
    const size_t check = checks_.size();
    checks_.emplace_back(columns.begin(), columns.end());
    for (const long column : columns)
        checksOf_[column].push_back(check);
}

DefinitionColumns DefinitionColumns::Read(const std::string& definitions, const std::string& kind,
                                          const std::string& version) {
    RunOptions options;
    options.kind = kind;
    options.form_version = version;
    // Going through u8string makes the path read the bytes as UTF-8 whatever the platform's narrow
    // encoding is.
    const Engine engine(
        {std::filesystem::path(std::u8string(definitions.begin(), definitions.end()))});
    const FormLookup lookup = engine.DescribeForm(options);
    return lookup.result.Succeeded() ? Of(lookup.form) : DefinitionColumns();
}

DefinitionColumns DefinitionColumns::Of(const FormInfo& form) {
    DefinitionColumns result;
    // Has to be set before the loop, since AddEra checks its column numbers against it.
    result.columnCount_ = form.column_count;
    for (const ColumnInfo& column : form.columns) {
        if (!column.name.empty())
            result.names_.emplace(column.number, column.name);
        for (const CheckInfo& check : column.checks) {
            result.AddNumbers(column.number, check);
            result.AddEra(column.number, check);
            // emplace keeps the first list when a column has several "contain" checks.
            if (check.keyword == kListKeyword)
                result.lists_.emplace(column.number, AttributeOf(check, "value"));
            // The check's own column joins the ones it lists, and the set drops repeats. A check
            // left with a single column has no partners to show, so it is not stored.
            std::set<long> together(check.columns.begin(), check.columns.end());
            together.insert(column.number);
            if (together.size() > 1)
                result.AddCheck(together);
        }
    }
    result.AddEraCodes();
    return result;
}

const CheckNumbers* DefinitionColumns::NumbersOf(long column, const std::string& code) const {
    const auto found = numbers_.find({column, code});
    return found == numbers_.end() ? nullptr : &found->second;
}

void DefinitionColumns::AddNumbers(long column, const CheckInfo& check) {
    const bool length = check.keyword == kLengthKeyword;
    if (!length && check.keyword != kRangeKeyword)
        return;
    for (const std::string& code : check.codes) {
        // operator[] creates the entry on first use, so a length and a range check reporting the
        // same code fill different fields of one entry.
        CheckNumbers& numbers = numbers_[{column, code}];
        if (length) {
            numbers.exactLength = AttributeOf(check, "value");
            numbers.maxLength = AttributeOf(check, "max");
        } else {
            numbers.min = AttributeOf(check, "min");
            numbers.max = AttributeOf(check, "max");
        }
    }
}

// Each era check's codes: the list of its era column's "contain" check.
void DefinitionColumns::AddEraCodes() {
    for (EraColumns& era : eras_) {
        const auto list = lists_.find(era.era);
        if (list == lists_.end())
            continue;
        const std::string& text = list->second;
        for (size_t start = 0; start < text.size();) {
            // The last code has no space after it, so npos is cut to the text's end. A double
            // space yields an empty piece, which is skipped: "1  5" gives "1" and "5".
            const size_t end = std::min(text.find(' ', start), text.size());
            if (end > start)
                era.codes.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // The lists serve only to fill the codes above and are not needed by a query.
    lists_.clear();
}

const EraColumns* DefinitionColumns::EraOf(long column) const {
    const auto found = eraOf_.find(column);
    return found == eraOf_.end() ? nullptr : &eras_[found->second];
}

// An era check reads its listed columns (era, year; era, year, month, day)
// or, without a list, the four from its own column.
void DefinitionColumns::AddEra(long column, const CheckInfo& check) {
    if (check.keyword != kEraKeyword)
        return;
    std::vector<long> columns = NumbersIn(AttributeOf(check, "checkColumns"));
    // Without a list, a check on column 13 reads 13, 14, 15 and 16.
    if (columns.empty())
        for (long i = 0; i < kEraDateColumns; ++i)
            columns.push_back(column + i);
    if (columns.size() != static_cast<size_t>(kEraYearColumns) &&
        columns.size() != static_cast<size_t>(kEraDateColumns))
        return;  // the check itself fails as an unexpected error
    // A column outside the form becomes 0, the mark for "none"; the upper bound counts only when
    // the form's width is known. In a form of 50 columns, 49 50 51 52 becomes 49 50 0 0.
    for (long& c : columns)
        if (c < 1 || (columnCount_ > 0 && c > columnCount_))
            c = 0;
    EraColumns era;
    era.era = columns[0];
    era.year = columns[1];
    if (columns.size() == static_cast<size_t>(kEraDateColumns)) {
        era.month = columns[2];
        era.day = columns[3];
    }
    const size_t index = eras_.size();
    eras_.push_back(std::move(era));
    // emplace leaves an existing entry alone, which is what makes the first check win for a column
    // shared by several.
    for (const long c : columns)
        if (c != 0)
            eraOf_.emplace(c, index);
}

}  // namespace tovrel::cli
