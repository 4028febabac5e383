#include "ExplainCommand.h"

#include <cctype>

#include <tovrel/platform/Utf8.h>
#include "DefinitionFolder.h"
#include "ErrorEntries.h"
#include "ErrorHints.h"
#include "RunDetails.h"
#include "TerminalText.h"
#include "ToolReport.h"
#include "common/ErrorTable.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUnknownCode = 2;

void PrintRow(int32_t number, std::FILE* out) {
    const std::string line = Utf8::FromUtf16(ErrorTable::CodeOf(number)) + " " +
                             Utf8::FromUtf16(ErrorTable::MessageOf(number)) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
}

// "hcd6034e", " HCD6034E " and "00002-006-HCD6034E" all name HCD6034E.
std::string CodeOf(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    std::string code = text.substr(first, last - first + 1);
    const size_t dash = code.rfind('-');
    if (dash != std::string::npos)
        code.erase(0, dash + 1);
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

// The entry's place and what to do about it, from the definitions of the
// kind (and version) given.
std::string WhereAndWhat(const ToolOptions& options, const std::string& text) {
    std::string entry = text;
    for (char& c : entry)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t first = entry.find_first_not_of(" \t\r\n");
    const size_t last = entry.find_last_not_of(" \t\r\n");
    entry = first == std::string::npos ? "" : entry.substr(first, last - first + 1);
    std::vector<ErrorEntry> entries = ErrorEntries::Parse(Utf8::ToUtf16(entry));
    if (entries.size() != 1 || entries.front().text == entries.front().code)
        return "";  // a code, not an entry
    ToolOptions run = options;
    if (!run.formVersionGiven) {
        const std::vector<std::string> versions =
            DefinitionFolder::VersionsOf(run.definitions, run.kind);
        if (versions.size() == 1)
            run.formVersion = versions.front();
    }
    RunReport report;
    report.columns = DefinitionColumns::Read(run.definitions, run.kind, run.formVersion);
    report.columnNames = RunDetails::ColumnNames(run, report.columns);
    report.errors = std::move(entries);
    ErrorEntry& e = report.errors.front();
    e.option = e.Scope() == ErrorScope::kArgument ? ToolReport::ArgumentName(run, e.column) : "";
    const auto name = report.columnNames.find(e.column);
    if (name != report.columnNames.end() && e.Scope() == ErrorScope::kCell)
        e.columnName = name->second;
    ErrorHints::Add(run, std::nullopt, report);
    const bool ja = run.language == Language::kJapanese;
    const std::string column =
        std::to_string(e.column) +
        (e.columnName.empty() ? "" : (ja ? "（" : " (") + e.columnName + (ja ? "）" : ")"));
    std::string line;
    switch (e.Scope()) {
        case ErrorScope::kCell:
            line = ja ? "レコード " + std::to_string(e.row) + "、列 " + column +
                            ": CSV ファイルのレコード " + std::to_string(e.row) + " の列 " +
                            column + "を直してください。"
                      : "record " + std::to_string(e.row) + ", column " + column +
                            ": correct column " + column + " of record " + std::to_string(e.row) +
                            " in the CSV file.";
            break;
        case ErrorScope::kRecord:
            line =
                ja ? "レコード " + std::to_string(e.row) + " の全体: このレコードを直してください。"
                   : "record " + std::to_string(e.row) + " as a whole: correct this record.";
            break;
        case ErrorScope::kFile:
            line = Say(run.language, "ファイル全体: メッセージのとおりファイルを直してください。",
                       "the whole file: correct the file as the message says.");
            break;
        case ErrorScope::kArgument:
            line = ja ? "引数 " + std::to_string(e.column) + "（" + e.option + "）: " + e.option +
                            " に渡す値を直してください。"
                      : "argument " + std::to_string(e.column) + " (" + e.option +
                            "): correct the value given to " + e.option + ".";
            break;
    }
    if (!e.hint.empty())
        line += " " + e.hint;
    return TerminalText::Shown(line) + "\n";
}

}  // namespace

int ExplainCommand::Run(const ToolOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& code = options.code;
    if (code.empty()) {
        for (int32_t number = 1; number < ErrorTable::kRowCount; ++number)
            PrintRow(number, out);
        return kExitSuccess;
    }
    const int32_t number = ErrorTable::MessageNoOf(Utf8::ToUtf16(CodeOf(code)));
    if (number == kNoError) {
        std::fprintf(err,
                     "tovrel explain: \"%s\" is not an error code of the table (tovrel explain "
                     "lists every code)\n",
                     TerminalText::Shown(code).c_str());
        return kExitUnknownCode;
    }
    PrintRow(number, out);
    if (options.kindGiven) {
        const std::string where = WhereAndWhat(options, code);
        std::fwrite(where.data(), 1, where.size(), out);
    }
    return kExitSuccess;
}

}  // namespace tovrel::cli
