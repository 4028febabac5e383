/*
 * Explains error codes and entries without running anything on a file. With no code given it lists
 * the whole message table. Otherwise Run splits the text at its commas, finds a table row for each
 * piece, and only then prints. When a kind is given, WhereAndWhat also builds a report holding
 * just that one entry and sends it through the same ErrorHints as a real run, so the advice
 * matches as far as it can without a CSV. Explanations go to out, refusals to err, and the return
 * value is the exit code.
 */
#include "ExplainCommand.h"

#include <algorithm>
#include <cctype>

#include <tovrel/platform/Utf8.h>
#include "DefinitionFolder.h"
#include "ErrorEntries.h"
#include "ErrorHints.h"
#include "RunDetails.h"
#include "TerminalText.h"
#include "ToolReport.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 2;  // an unknown code, a text that is no entry
constexpr int kExitSetUp = 3;  // an unknown kind, as a run refuses it
// The error a run gives for an unknown kind: argument 2, --kind.
constexpr const char* kUnknownKindCode = "HCD6026E";
constexpr long kKindArgument = 2;

void PrintRow(const MessageEntry& entry, std::FILE* out) {
    const std::string line = entry.code + " " + entry.message + "\n";
    // Written by length and not as a format, so a percent sign in a message is printed as it is.
    std::fwrite(line.data(), 1, line.size(), out);
}

// The text trimmed of blanks and in upper case: "hcd6034e" is HCD6034E.
std::string Normalised(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    std::string normal = text.substr(first, last - first + 1);
    // The cast matters for bytes of 0x80 and above, such as Japanese text typed by mistake: as a
    // negative char they would be undefined for std::toupper.
    for (char& c : normal)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return normal;
}

bool Digits(const std::string& text, size_t from, size_t count) {
    // Lets callers ask about any place in a short text without reading past its end.
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    return true;
}

// An entry of the detail error text: five digits, three digits and a code
// ("00002-006-HCD6034E"); a code alone is "HCD6034E".
constexpr size_t kRowDigits = 5;
constexpr size_t kColumnDigits = 3;
// 5 + 1 + 3 + 1 = 10: in "00002-006-HCD6034E" the hyphens are at 5 and 9 and the code starts at
// 10.
constexpr size_t kCodeStart = kRowDigits + 1 + kColumnDigits + 1;

bool IsEntry(const std::string& normal) {
    // The size must be greater than kCodeStart, so "00002-006-" with no code after it is no entry.
    // This test also covers the two hyphen positions read below.
    return normal.size() > kCodeStart && Digits(normal, 0, kRowDigits) &&
           normal[kRowDigits] == '-' && Digits(normal, kRowDigits + 1, kColumnDigits) &&
           normal[kCodeStart - 1] == '-';
}

// The code an entry or a code names; empty when the text is neither.
std::string CodeOf(const std::string& normal) {
    if (IsEntry(normal))
        return normal.substr(kCodeStart);
    // A hyphen shows that an entry was meant, so "2-6-HCD6034E" gives empty and is refused for its
    // form. Text without one is passed on as a code, and the table decides whether it exists.
    return normal.find('-') == std::string::npos ? normal : std::string();
}

// The pieces of a list "00002-006-HCD6034E,00003-006-HCD6034E", trimmed.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        // For the last piece comma is npos, and the very large count simply takes the rest of the
        // text.
        const std::string piece = text.substr(start, comma - start);
        const size_t first = piece.find_first_not_of(" \t\r\n");
        // An empty piece is kept, unlike in ErrorEntries::Parse: "HCD6034E," gives two pieces, and
        // the empty second one makes Run refuse the list.
        pieces.push_back(first == std::string::npos
                             ? std::string()
                             : piece.substr(first, piece.find_last_not_of(" \t\r\n") - first + 1));
        if (comma == std::string::npos)
            return pieces;
        start = comma + 1;
    }
}

std::string NotAnEntry(Language lang, const std::string& piece) {
    return lang == Language::kJapanese
               ? "tovrel explain: 「" + piece +
                     "」はエラーコードでも、詳細エラーのエントリ（5 桁-3 桁-コード、例 "
                     "00002-006-HCD6034E）でもありません; usage: tovrel explain [CODE | "
                     "ENTRY[,ENTRY...]] "
                     "[--kind KIND [--form-version VERSION] [--definitions DIR]]"
               : "tovrel explain: \"" + piece +
                     "\" is neither an error code nor an entry of the detail error text (five "
                     "digits, three digits and a code: 00002-006-HCD6034E); usage: tovrel explain "
                     "[CODE | ENTRY[,ENTRY...]] [--kind KIND [--form-version VERSION] "
                     "[--definitions "
                     "DIR]]";
}

std::string NotACode(Language lang, const std::string& piece) {
    return lang == Language::kJapanese
               ? "tovrel explain: 「" + piece +
                     "」はエラー表のコードではありません（tovrel explain ですべてのコードを一覧でき"
                     "ます）"
               : "tovrel explain: \"" + piece +
                     "\" is not an error code of the table (tovrel explain lists every code)";
}

// A kind the form table does not know, refused as a run refuses it.
int UnknownKind(const ToolOptions& options, std::FILE* err) {
    // Follows the order of an entry: row, argument number, code and message, then the option's
    // name in brackets.
    const std::string line = std::to_string(kArgumentRow) + " " + std::to_string(kKindArgument) +
                             " " + kUnknownKindCode + " " + Message(kUnknownKindCode) + " (" +
                             ToolReport::ArgumentName(options, kKindArgument) + ")";
    std::fprintf(err, "%s\n", TerminalText::Shown(line).c_str());
    return kExitSetUp;
}

// The entry's place and what to do about it, from the definitions of the
// kind (and version) given.
std::string WhereAndWhat(const ToolOptions& options, const std::string& entry) {
    std::vector<ErrorEntry> entries = ErrorEntries::Parse(Utf8::ToUtf16(entry));
    // ErrorEntries::Parse also accepts text that is not in the usual form, so the strict test is
    // needed here. The count makes sure that front() below has an entry.
    if (!IsEntry(entry) || entries.size() != 1)
        return "";  // a code, not an entry
    // A copy, so that a version found in the folder can be filled in without changing the caller's
    // options.
    ToolOptions run = options;
    if (!run.formVersionGiven) {
        const std::vector<std::string> versions =
            DefinitionFolder::VersionsOf(run.definitions, run.kind);
        // Only a single version can be chosen for the user. With none or several, the version
        // already in the options stands.
        if (versions.size() == 1)
            run.formVersion = versions.front();
    }
    RunReport report;
    // The report must have its columns and its error before ErrorHints::Add, which reads both. It
    // has no CSV and the entry no value, so hints that need the cell's contents stay out, while
    // the length and range of the definition can still be given.
    report.columns = DefinitionColumns::Read(run.definitions, run.kind, run.formVersion);
    report.columnNames = RunDetails::ColumnNames(run, report.columns);
    report.errors = std::move(entries);
    ErrorEntry& e = report.errors.front();
    e.option = e.Scope() == ErrorScope::kArgument ? ToolReport::ArgumentName(run, e.column) : "";
    const auto name = report.columnNames.find(e.column);
    // An argument error has a number in column too. Without the scope test, argument 2 would take
    // the name of the form's column 2.
    if (name != report.columnNames.end() && e.Scope() == ErrorScope::kCell)
        e.columnName = name->second;
    ErrorHints::Add(run, std::nullopt, report);
    const bool ja = run.language == Language::kJapanese;
    const std::string column =
        std::to_string(e.column) +
        (e.columnName.empty() ? "" : (ja ? "（" : " (") + e.columnName + (ja ? "）" : ")"));
    std::string line;
    const long width = report.columns.ColumnCount();
    // Column 150 of a form with 120 columns can't be corrected in any CSV, so the entry itself is
    // questioned and the usual advice is left out. A width of 0 or less gives nothing to compare
    // with, and the entry is then explained as usual.
    if (e.Scope() == ErrorScope::kCell && width > 0 && e.column > width) {
        const std::string form = DefinitionFolder::FormOf(DefinitionFolder::Trimmed(run.kind));
        line = ja ? "列 " + std::to_string(e.column) + " は様式 " + form +
                        " にありません（様式は " + std::to_string(width) +
                        " 列）。エントリを確かめてください。"
                  : "column " + std::to_string(e.column) + " is not in the form " + form +
                        " (it has " + std::to_string(width) + " columns); check the entry.";
        return TerminalText::Shown(line) + "\n";
    }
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
    const std::vector<MessageEntry> messages = Messages();
    // Only a text with nothing in it asks for the list. A text of blanks goes on as one empty
    // piece and is refused.
    if (options.code.empty()) {
        for (const MessageEntry& entry : messages)
            PrintRow(entry, out);
        return kExitSuccess;
    }
    // Every piece is looked at before any is explained: a list with a
    // wrong piece explains nothing.
    const std::vector<std::string> pieces = Pieces(options.code);
    // Points into messages, which must not change or go away before the last row is printed. The
    // positions match those in pieces.
    std::vector<const MessageEntry*> found;
    for (const std::string& piece : pieces) {
        const std::string code = CodeOf(Normalised(piece));
        const auto entry = std::find_if(messages.begin(), messages.end(),
                                        [&code](const MessageEntry& m) { return m.code == code; });
        // An empty code means that the form was wrong; a code that isn't in the table gets the
        // other message. The first bad piece ends the command, and the text shown is the piece as
        // typed, not in upper case.
        if (code.empty() || entry == messages.end()) {
            const std::string problem = code.empty() ? NotAnEntry(options.language, piece)
                                                     : NotACode(options.language, piece);
            std::fprintf(err, "%s\n", TerminalText::Shown(problem).c_str());
            return kExitUsage;
        }
        found.push_back(&*entry);
    }
    // Checked after the codes, so a wrong code together with an unknown kind returns kExitUsage.
    // It still comes before the first row is printed, so a refusal leaves out empty.
    if (options.kindGiven &&
        DefinitionFolder::FormOf(DefinitionFolder::Trimmed(options.kind)).empty())
        return UnknownKind(options, err);
    for (size_t i = 0; i < pieces.size(); ++i) {
        PrintRow(*found[i], out);
        if (options.kindGiven) {
            // Empty for a piece that is a code alone, since it names no place; the row printed
            // above is then its whole explanation.
            const std::string where = WhereAndWhat(options, Normalised(pieces[i]));
            std::fwrite(where.data(), 1, where.size(), out);
        }
    }
    return kExitSuccess;
}

}  // namespace tovrel::cli
