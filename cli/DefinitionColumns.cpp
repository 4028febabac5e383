#include "DefinitionColumns.h"

#include <filesystem>

namespace tovrel::cli {

namespace {

// The keywords of the checks whose numbers a hint quotes.
constexpr std::string_view kLengthKeyword = "length";
constexpr std::string_view kRangeKeyword = "range";

std::string AttributeOf(const CheckInfo& check, const char* name) {
    const auto found = check.attributes.find(name);
    return found == check.attributes.end() ? std::string() : found->second;
}

}  // namespace

std::set<long> DefinitionColumns::Partners(long column) const {
    return WithPartners({column});
}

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
    const Engine engine(
        {std::filesystem::path(std::u8string(definitions.begin(), definitions.end()))});
    const FormLookup lookup = engine.DescribeForm(options);
    return lookup.result.Succeeded() ? Of(lookup.form) : DefinitionColumns();
}

DefinitionColumns DefinitionColumns::Of(const FormInfo& form) {
    DefinitionColumns result;
    for (const ColumnInfo& column : form.columns) {
        if (!column.name.empty())
            result.names_.emplace(column.number, column.name);
        for (const CheckInfo& check : column.checks) {
            result.AddNumbers(column.number, check);
            std::set<long> together(check.columns.begin(), check.columns.end());
            together.insert(column.number);
            if (together.size() > 1)
                result.AddCheck(together);
        }
    }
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

}  // namespace tovrel::cli
