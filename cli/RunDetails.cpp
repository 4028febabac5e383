/*
 * Fills a run report from the component's result and later puts its outcome into a sentence.
 * Complete copies the errors and counts first, since the steps after it read them: the choice of
 * cells, the reading of the CSV's bytes, the columns, the stop and last the names and hints of
 * each error. The helpers share nothing but the report they are handed. StopText works from the
 * stop that StopOf worked out, so it is asked once the report is complete; a set-up problem is the
 * exception, as no code here sets that reason.
 */
#include "RunDetails.h"

#include <algorithm>
#include <set>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include <tovrel/text.h>
#include <tovrel/tovrel.h>
#include "CsvDataInput.h"
#include "ErrorHints.h"
#include "HtmlReport.h"
#include "ToolReport.h"

namespace tovrel::cli {

namespace {

// The code the component adds as the last entry when it cut the list.
constexpr const char* kCapCode = "HCD6021E";
// The error of a file of more records than the component takes.
constexpr const char* kRecordLimitCode = "HCD6019E";

// The text as the component reads it: one text converted to code page 932,
// or the lines converted one by one, each followed by CR LF.
std::string DataAsComponentReadsIt(const std::u16string& text, bool asLines) {
    // With asLines, the lines "a" and "b" become "a\r\nb\r\n": the last line gets its CR LF too,
    // and these bytes count towards the size limit in CsvBytes.
    if (!asLines)
        return CodePage932::ToAnsi(text);
    std::string ansi;
    for (const std::u16string& line : CsvDataInput::SplitLines(text))
        ansi += CodePage932::ToAnsi(line) + "\r\n";
    return ansi;
}

// The pointer leads into report.errors, so it holds only while that list is not changed.
const ErrorEntry* FirstArgumentError(const RunReport& report) {
    for (const ErrorEntry& e : report.errors)
        if (e.Scope() == ErrorScope::kArgument)
            return &e;
    return nullptr;
}

// An empty range leaves both fields at 0, which reads as none. A run cancelled after record 30 of
// 30 asks for 31 to 30 and so names no unchecked records.
void SetUnchecked(RunStop& stop, long first, long last) {
    if (last >= first && first >= 1) {
        stop.firstUnchecked = first;
        stop.lastUnchecked = last;
    }
}

// The order of the tests decides when several apply: a refused argument comes before a cancel, and
// a cancel before a cut list. A run that ended with ordinary errors in its records matches no
// branch and keeps kNone.
RunStop StopOf(const RunReport& report) {
    RunStop stop;
    const auto records = static_cast<long>(report.records);
    const auto checked = static_cast<long>(report.checked);
    if (const ErrorEntry* argument = FirstArgumentError(report)) {
        stop.reason = StopReason::kArguments;
        stop.code = argument->code;
        stop.argument = argument->column;
    } else if (report.cancelled) {
        stop.reason = StopReason::kCancelled;
        // Cancelled with 12 of 30 records checked, this gives 13 to 30.
        SetUnchecked(stop, checked + 1, records);
    } else if (report.truncated) {
        stop.reason = StopReason::kCapped;
        stop.code = kCapCode;
        // Takes the highest row, so the result does not depend on the list's order. Entries
        // outside a record are passed over, and lastListed stays 0 when there are no others.
        for (const ErrorEntry& e : report.errors)
            if (e.InRecord())
                stop.lastListed = std::max(stop.lastListed, e.row);
    } else if (report.started && FAILED(report.hresult) && checked == 0 && !report.errors.empty()) {
        // No record was walked: the file was refused before its values
        // were looked at (its size, its record count, a record's kind or
        // column count).
        stop.reason = StopReason::kFile;
        // The condition above has ruled out an empty list. For the record limit code only
        // firstUnchecked is set: lastUnchecked stays 0, and StopText then says that no record was
        // checked instead of giving a range.
        const ErrorEntry& first = report.errors.front();
        stop.code = first.code;
        stop.record = first.row > 0 ? first.row : 0;
        // Reading stops at the record limit: the file holds more records
        // than were read, how many is not known.
        if (first.code == kRecordLimitCode)
            stop.firstUnchecked = 1;
        else
            SetUnchecked(stop, 1, records);
    }
    return stop;
}

void AddDetails(const ToolOptions& options, const std::optional<std::string>& bytes,
                RunReport& report) {
    // Needs columnNames and the stop filled already. An argument error keeps the argument's number
    // in column, so it gets an option and is kept out of the column lookup, where the same number
    // would find an unrelated name.
    for (ErrorEntry& e : report.errors) {
        if (e.Scope() == ErrorScope::kArgument)
            e.option = ToolReport::ArgumentName(options, e.column);
        if (e.column >= 1 && e.Scope() != ErrorScope::kArgument) {
            const auto name = report.columnNames.find(e.column);
            if (name != report.columnNames.end())
                e.columnName = name->second;
        }
    }
    // Comes last, so that the report is passed on with its names, options and stop in place.
    ErrorHints::Add(options, bytes, report);
}

// The records the report's grid shows are kept whole; of the others only
// the cells with errors.
void WantedOf(const RunReport& report, std::set<long>& wanted, CsvRecords::CellSet& cells) {
    // The first rows met in the list fill wanted up to the limit. A row already in it takes the
    // first branch even when the set is full, so its cells are not listed a second time. With a
    // limit of 2, errors in rows 4, 7, 4 and 9 keep 4 and 7 whole and only the faulty cell of 9;
    // an error of row 9 without a column adds nothing.
    for (const ErrorEntry& e : report.errors) {
        if (!e.InRecord())
            continue;
        if (wanted.size() < HtmlReport::kGridRecords || wanted.count(e.row) != 0)
            wanted.insert(e.row);
        else if (e.column > 0)
            cells.insert({e.row, e.column});
    }
}

// A run that did not stop at its arguments: its options were taken.
bool SetUp(const RunReport& report) {
    return report.started && FirstArgumentError(report) == nullptr;
}

// Names and partners only label errors; a clean run does not describe the
// form for them.
void AddColumns(const ToolOptions& options, RunReport& report) {
    // On this return columns and columnNames stay as they were, and errors then go without a
    // column name.
    if (!SetUp(report) || report.errors.empty())
        return;
    report.columns =
        DefinitionColumns::Read(options.definitions, options.kind, options.formVersion);
    report.columnNames = RunDetails::ColumnNames(options, report.columns);
}

void AddStop(const ToolOptions& options, RunReport& report) {
    report.stop = StopOf(report);
    if (report.stop.reason == StopReason::kArguments)
        report.stop.option = ToolReport::ArgumentName(options, report.stop.argument);
}

}  // namespace

std::optional<std::string> RunDetails::CsvBytes(const ToolOptions& options,
                                                const std::u16string& csvText) {
    // A data conversion has no file to read again, so its bytes are rebuilt from the text; the
    // other commands ignore csvText and read the file named in the options.
    if (options.command == Command::kConvertData) {
        std::string ansi = DataAsComponentReadsIt(csvText, options.lines);
        if (ansi.size() > kMaxCsvBytes)
            return std::nullopt;  // refused whole by the component, as a file is
        return ansi;
    }
    const std::string path = Trimmed(options.csvFile);
    if (path.empty())
        return std::nullopt;
    return CsvRecords::ReadFile(path);
}

std::map<long, std::string> RunDetails::ColumnNames(const ToolOptions& /*options*/,
                                                    const DefinitionColumns& columns) {
    return columns.Names();
}

// Reads started, cancelled and hresult but does not set them: the caller fills them in before the
// call.
void RunDetails::Complete(const ToolOptions& options, const Result& result, const std::string& data,
                          RunReport& report) {
    report.errors = ErrorEntries::Of(result);
    // A negative count becomes 0 here; cast directly, -1 would turn into a huge unsigned number.
    report.records = static_cast<unsigned long>(std::max(result.records_read, 0));
    report.checked = static_cast<unsigned long>(std::max(result.records_checked, 0));
    report.truncated = result.truncated;
    std::set<long> wanted;
    CsvRecords::CellSet cells;
    WantedOf(report, wanted, cells);
    report.csv = CsvRecords::FromRecords(result.error_records, result.records_read, wanted, cells);
    // How the file was saved (a byte order mark, tabs, UTF-8) shows only in
    // its bytes: the hints of a run with errors read them.
    std::optional<std::string> bytes;
    // The text is empty for a run on a file, as CsvBytes does not look at it there.
    if (SetUp(report) && !report.errors.empty())
        bytes = CsvBytes(options, options.command == Command::kConvertData
                                      ? CsvDataInput::TextOf(data, kMaxCsvBytes)
                                      : std::u16string());
    // The order matters: AddDetails takes each error's name from the columnNames that AddColumns
    // fills.
    AddColumns(options, report);
    AddStop(options, report);
    AddDetails(options, bytes, report);
}

std::string RunDetails::NoRecordsText(Language language) {
    return Say(language,
               "ファイルにレコードがありません（空の行か、値が 1 つだけの行しかありません）。",
               "The file holds no records (only blank lines or lines of one value).");
}

std::string RunDetails::RecordRange(Language language, long first, long last) {
    std::string text = Say(language, "レコード ", first == last ? "record " : "records ");
    text += std::to_string(first);
    if (last != first)
        text += "\u2013" + std::to_string(last);
    return text;
}

// A file without records is reported as such before the stop is looked at, whatever reason was
// recorded.
std::string RunDetails::StopText(Language language, const RunReport& report) {
    if (report.HoldsNoRecords())
        return NoRecordsText(language);  // nothing was there to check
    const RunStop& stop = report.stop;
    const bool ja = language == Language::kJapanese;
    // No last record: every record, however many the file holds.
    const std::string unchecked =
        stop.firstUnchecked == 0 || stop.lastUnchecked == 0
            ? std::string()
            : RecordRange(language, stop.firstUnchecked, stop.lastUnchecked);
    switch (stop.reason) {
        case StopReason::kNone:
            return "";
        case StopReason::kSetUp:
            return ja ? "実行できませんでした: " + report.problem
                      : "Nothing was run: " + report.problem;
        case StopReason::kArguments: {
            const std::string what = stop.option + Say(language, "、", ", ") + stop.code;
            return ja ? "引数の誤り（" + what +
                            "）のため、チェックを始めませんでした。どのレコードもチェックしていま"
                            "せん。"
                      : "Checking did not start: an argument was refused (" + what +
                            "); no record was checked.";
        }
        case StopReason::kFile: {
            // Refused at record 7 of 30, the English text reads "Checking stopped at record 7",
            // the code, then "records 1–30 were not checked": the range starts at 1 because no
            // record's values were looked at.
            std::string where =
                stop.record > 0 ? RecordRange(language, stop.record, stop.record) : "";
            std::string text =
                ja ? (stop.record > 0 ? where + " でチェックを中止しました（" + stop.code +
                                            "）。ファイル全体が受け付けられなかったため、"
                                      : "ファイル全体が受け付けられなかったため（" + stop.code +
                                            "）、チェックを中止しました。")
                   : (stop.record > 0 ? "Checking stopped at " + where + " (" + stop.code +
                                            "): the file was refused as a whole, so "
                                      : "Checking stopped: the file was refused as a whole (" +
                                            stop.code + "), so ");
            if (unchecked.empty())
                return text + Say(language, "どのレコードもチェックしていません。",
                                  "no record was checked.");
            return text + unchecked +
                   Say(language, " はチェックしていません。", " were not checked.");
        }
        case StopReason::kCancelled: {
            // With 12 of 30 checked: "Checking was cancelled after record 12 was checked: records
            // 13–30 were not checked." With none checked the phrase begins with "before", so the
            // return below leaves out "after".
            const std::string after =
                report.checked == 0
                    ? std::string(Say(language, "どのレコードもチェックしないうちに",
                                      "before any record was checked"))
                    : RecordRange(language, static_cast<long>(report.checked),
                                  static_cast<long>(report.checked)) +
                          Say(language, " までチェックしたところで", " was checked");
            if (ja)
                return after + "チェックを取り消しました。" +
                       (unchecked.empty() ? "" : unchecked + " はチェックしていません。");
            return "Checking was cancelled " + std::string(report.checked == 0 ? "" : "after ") +
                   after + (unchecked.empty() ? "." : ": " + unchecked + " were not checked.");
        }
        case StopReason::kCapped: {
            // A list ending at record 40 of 50 leaves records 41–50 as the rest; one ending at
            // record 50 leaves no rest, and the sentence stops there.
            const std::string last = RecordRange(language, stop.lastListed, stop.lastListed);
            const std::string rest =
                stop.lastListed < static_cast<long>(report.records)
                    ? RecordRange(language, stop.lastListed + 1, static_cast<long>(report.records))
                    : std::string();
            if (ja)
                return "エラーの一覧は 100000 件で打ち切られました（" + std::string(kCapCode) +
                       "）。すべてのレコードをチェックしましたが、一覧は" + last +
                       " まで（その誤りも途中まで）です。" +
                       (rest.empty() ? "" : rest + " の誤りは一覧にありません。");
            return "The list of errors was cut at 100000 entries (" + std::string(kCapCode) +
                   "): every record was checked, but the list ends at " + last +
                   " (whose errors may go on)" +
                   (rest.empty() ? "." : "; the errors of " + rest + " are not listed.");
        }
    }
    // Each enumerator returns above; this covers a value outside the enum.
    return "";
}

}  // namespace tovrel::cli
