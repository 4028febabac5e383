/*
 * Fills one HtmlReportInput from the options and the completed run and hands it to HtmlReport
 * together with the file's page. Nothing is worked out again about the errors: the input only
 * points to the run, and the other fields give the heading, the summary and the columns that tell
 * a record apart.
 */
#include "ErrorReport.h"

#include <algorithm>
#include <ctime>

#include <tovrel/tovrel.h>
#include "HtmlReport.h"
#include "RunDetails.h"
#include "ToolReport.h"

namespace tovrel::cli {

namespace {

// The columns that always say which certificate a record is: the kind
// code, the grouping code, and the columns of the result line.
constexpr long kKindColumn = 1;
// Listed ahead of the result line's columns, which are added only if not there yet: result columns
// 2 and 7 give 1, 2, 7.
constexpr long kGroupColumn = 2;

std::vector<long> ContextColumns(const std::string& kind) {
    std::vector<long> columns = {kKindColumn, kGroupColumn};
    for (const int32_t column : ResultLineColumns(kind))
        if (std::find(columns.begin(), columns.end(), column) == columns.end())
            columns.push_back(column);
    return columns;
}

std::string WrittenNote(Language language) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // The stamp takes 19 characters and the closing null, so 32 bytes are enough.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return language == Language::kJapanese
               ? std::string("tovrel ") + TOVREL_VERSION + " が " + stamp + " に作成しました。"
               : std::string("Written by tovrel ") + TOVREL_VERSION + " on " + stamp + ".";
}

}  // namespace

bool ErrorReport::Write(const ToolOptions& options, const RunReport& report, ReportFile& file) {
    HtmlReportInput input;
    input.language = options.language;
    input.operation = options.CommandName();
    input.kind = options.kind;
    input.formVersion = options.formVersion;
    // Only for this command does "-" stand for standard input; elsewhere it is shown as given.
    input.file = options.command == Command::kConvertData && options.csvFile == "-"
                     ? Say(options.language, "標準入力", "standard input")
                     : options.csvFile;
    input.definitions = options.definitions;
    input.result = ToolReport::Summary(options, report);
    input.stop = RunDetails::StopText(options.language, report);
    input.written = WrittenNote(options.language);
    input.failed = report.Status() != RunStatus::kOk;
    // A pointer, not a copy: the caller's report must stay alive and unchanged until the page is
    // written.
    input.run = &report;
    input.contextColumns = ContextColumns(options.kind);
    HtmlReport::Write(input, file.Page());
    return true;
}

}  // namespace tovrel::cli
