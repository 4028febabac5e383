#include "ErrorReport.h"

#include <ctime>
#include <optional>
#include <set>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "CsvDataInput.h"
#include "CsvRecords.h"
#include "DefinitionColumns.h"
#include "HtmlReport.h"
#include "common/Text.h"
#include "csv/CsvSource.h"

namespace tovrel::cli {

namespace {

constexpr long kArgumentRow = 99999;
constexpr long kLastArgument = 7;

// The text as the component reads it: one text converted to code page 932,
// or the lines converted one by one, each followed by CR LF.
std::string DataAsComponentReadsIt(const std::u16string& text, bool asLines) {
    if (!asLines)
        return CodePage932::ToAnsi(text);
    std::string ansi;
    for (const std::u16string& line : CsvDataInput::SplitLines(text))
        ansi += CodePage932::ToAnsi(line) + "\r\n";
    return ansi;
}

std::optional<std::string> CsvBytes(const ToolOptions& options, const std::u16string& csvText) {
    if (options.command == Command::kConvertData) {
        std::string ansi = DataAsComponentReadsIt(csvText, options.lines);
        if (ansi.size() > CsvSource::kMaxFileSize)
            return std::nullopt;  // refused whole by the component, as a file is
        return ansi;
    }
    const std::u16string path = TrimText(std::u16string_view(Utf8::ToUtf16(options.csvFile)));
    if (path.empty())
        return std::nullopt;
    return CsvRecords::ReadFile(Utf8::FromUtf16(path));
}

std::string WrittenNote() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::string("Written by tovrel ") + TOVREL_VERSION + " on " + stamp + ".";
}

}  // namespace

bool ErrorReport::Write(const ToolOptions& options, const RunReport& report,
                        const std::u16string& csvText, ReportFile& file) {
    std::set<long> wanted;
    for (const ErrorEntry& e : report.errors)
        if (e.row >= 1 && e.row != kArgumentRow)
            wanted.insert(e.row);
    // A run that went over its records reported their count as its
    // progress: without a record to show, the CSV text is not read again
    // (for a large file that is a second parse of every record).
    const bool countKnown = report.records > 0;
    std::optional<CsvRecords> csv;
    if (!wanted.empty() || !countKnown)
        if (const std::optional<std::string> bytes = CsvBytes(options, csvText))
            csv = CsvRecords::FromText(*bytes, wanted);

    HtmlReportInput input;
    input.operation = options.CommandName();
    input.kind = options.kind;
    input.formVersion = options.formVersion;
    input.file = options.command == Command::kConvertData && options.csvFile == "-"
                     ? "standard input"
                     : options.csvFile;
    input.definitions = options.definitions;
    input.result = ToolReport::Summary(options, report);
    input.written = WrittenNote();
    input.records = csv ? csv->Count() : static_cast<long>(report.records);
    input.failed = !report.started || FAILED(report.hresult);
    input.errors = &report.errors;
    input.csv = csv ? &*csv : nullptr;
    const DefinitionColumns columns =
        DefinitionColumns::Read(options.definitions, options.kind, options.formVersion);
    input.columns = &columns;
    for (long argument = 1; argument <= kLastArgument; ++argument)
        input.argumentNames[argument] = ToolReport::ArgumentName(options, argument);

    HtmlReport::Write(input, file.Stream());
    return std::ferror(file.Stream()) == 0;
}

}  // namespace tovrel::cli
