#include "AppHints.h"

#include <set>
#include <utility>

#include "ErrorHints.h"
#include "RunReport.h"

namespace tovrel::cli {

AppHints::AppHints(Language language, std::string definitions)
    : language_(language), definitions_(std::move(definitions)) {}

void AppHints::Add(const RunOptions& options, const std::string& shiftJis, AppCheck& check) {
    std::vector<AppError>& errors = check.errors;
    if (errors.empty())
        return;
    const std::string of = options.kind + '\n' + options.form_version;
    if (of != columnsOf_) {
        columns_ = DefinitionColumns::Read(definitions_, options.kind, options.form_version);
        columnsOf_ = of;
    }
    ToolOptions tool;
    tool.command = Command::kCheck;
    tool.kind = options.kind;
    tool.formVersion = options.form_version;
    tool.definitions = definitions_;
    tool.language = language_;
    RunReport report;
    const size_t hinted = std::min(errors.size(), kMaxHinted);
    std::set<long> wanted;
    for (size_t i = 0; i < hinted; ++i) {
        const AppError& e = errors[i];
        ErrorEntry entry;
        entry.row = e.row;
        entry.column = e.column;
        entry.code = e.code;
        entry.message = e.message;
        entry.line = e.line;
        entry.value = e.value;
        entry.columnName = e.columnName;
        report.errors.push_back(std::move(entry));
        if (e.row >= 1 && e.row != kArgumentRow)
            wanted.insert(e.row);
    }
    report.csv = CsvRecords::FromRecords(check.errorRecords, check.recordsRead, wanted);
    report.columns = columns_;
    ErrorHints::Add(tool, shiftJis, report);
    for (size_t i = 0; i < hinted; ++i)
        errors[i].hint = std::move(report.errors[i].hint);
}

}  // namespace tovrel::cli
