#include "AppEngine.h"

#include <tovrel/atomic_write.h>

#include <utility>

namespace tovrel::cli {

AppEngine::AppEngine(std::filesystem::path definitions)
    : definitions_(std::move(definitions)), engine_(EngineOptions{definitions_}) {}

AppCheck AppEngine::Check(std::string_view shiftJis, const RunOptions& options) const {
    Result result = engine_.CheckData(shiftJis, options, TextEncoding::kShiftJis);
    AppCheck check;
    check.outcome = result.outcome;
    check.truncated = result.truncated;
    check.recordsRead = result.records_read;
    check.recordsChecked = result.records_checked;
    check.errorsFound = result.errors_found;
    check.errorRecords = std::move(result.error_records);
    check.errors.reserve(result.errors.size());
    for (const Error& e : result.errors)
        check.errors.push_back(
            {e.row, e.column, e.line, e.code, e.message, e.column_name, e.scope, e.value, {}});
    return check;
}

Result AppEngine::Convert(const std::filesystem::path& csv, const RunOptions& options,
                          const std::filesystem::path& folder) const {
    return engine_.ConvertFile(csv, options, folder);
}

std::vector<AppColumn> AppEngine::Columns(const RunOptions& options) const {
    const FormLookup lookup = engine_.DescribeForm(options);
    std::vector<AppColumn> named;
    for (const ColumnInfo& column : lookup.form.columns)
        named.push_back({column.number, column.name});
    return named;
}

std::vector<std::string> AppEngine::Versions(const std::string& kind) const {
    return engine_.FormVersions(kind);
}

AppSplit AppEngine::Split(std::string_view text, TextEncoding encoding) {
    SplitText split = SplitRecords(text, encoding);
    AppSplit out;
    out.overLimit = split.over_limit;
    // The records beyond the limit stay in the last record's tail, as bytes.
    if (split.records.size() > static_cast<size_t>(kMaxRecords))
        split.records.resize(static_cast<size_t>(kMaxRecords));
    out.records.reserve(split.records.size());
    for (Record& record : split.records)
        out.records.push_back(
            {record.number, record.line, record.offset, record.length, std::move(record.cells)});
    return out;
}

AppShiftJis AppEngine::ToShiftJis(std::string_view utf8) {
    ShiftJisText text = tovrel::ToShiftJis(utf8);
    return {std::move(text.bytes), text.ok, text.refused, text.refused_at};
}

std::optional<std::string> AppEngine::FromShiftJis(std::string_view bytes) {
    return tovrel::FromShiftJis(bytes);
}

std::optional<std::string> AppEngine::WriteAtomically(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      bool replaceExisting) {
    const WriteOutcome written = WriteFileAtomically(target, bytes, replaceExisting);
    if (written.ok)
        return std::nullopt;
    return written.error;
}

}  // namespace tovrel::cli
