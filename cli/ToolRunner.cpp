#include "ToolRunner.h"

#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include <tovrel/text.h>
#include "CancelSignals.h"
#include "CsvDataInput.h"
#include "DefinitionFolder.h"
#include "ErrorReport.h"
#include "FirstRecord.h"
#include "JsonDocumentList.h"
#include "ReportFile.h"
#include "RunDetails.h"
#include "TerminalText.h"
#include "ToolMessages.h"
#include "ToolProgress.h"

namespace tovrel::cli {

namespace {

// The exit statuses batch jobs rely on: the data is fine, the data has
// errors, the run could not do its work because of its set-up (an argument
// the component refused, a file that cannot be read, a report that cannot
// be written). 2 is a usage error (ToolOptions); 128 + signal a cancel.
constexpr int kExitSuccess = 0;
constexpr int kExitDataErrors = 1;
constexpr int kExitSetUp = 3;
// A run cancelled without a signal of ours (another client of the object)
// exits as after an interrupt.
constexpr int kDefaultCancelSignal = SIGINT;

// Text that is not UTF-8, with its stray bytes as replacement characters.
std::string AsUtf8(const std::string& text) {
    return Utf8::FromUtf16(Utf8::ToUtf16(text));
}

// A name that reaches the component in UTF-16 must be UTF-8 here: any other
// bytes would name another file, reported as missing. The problem with the
// first name that is not; empty when all are.
std::string NameProblem(const ToolOptions& options) {
    std::vector<const std::string*> names = {&options.definitions, &options.output};
    if (options.command != Command::kConvertData)
        names.push_back(&options.csvFile);  // a data conversion reads its file itself
    for (const std::string* name : names)
        if (!Utf8::IsValid(*name))
            return options.language == Language::kJapanese
                       ? "名前 " + AsUtf8(*name) +
                             " は UTF-8 ではないため扱えません。名前を変えるか、UTF-8 で指定して"
                             "ください"
                       : "the name " + AsUtf8(*name) +
                             " is not UTF-8 and cannot be represented; rename it or give the "
                             "name in UTF-8";
    return "";
}

// A UTF-8 name as a path, and back.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// "the report r.html cannot be written: why" in the language.
std::string ReportProblem(Language language, const std::string& report, std::string why) {
    const std::string shown = AsUtf8(report);
    why = ToolMessages::Shown(language, why);  // the report file's reason, in the language
    if (language == Language::kJapanese)
        return "レポート " + shown + " を書き出せません" + (why.empty() ? "" : ": " + why);
    return "the report " + shown + " cannot be written" + (why.empty() ? "" : ": " + why);
}

// The options as the report shows them: every text valid UTF-8.
ToolOptions ShownOptions(ToolOptions options) {
    for (std::string* text :
         {&options.kind, &options.formVersion, &options.definitions, &options.software,
          &options.producer, &options.output, &options.csvFile})
        *text = AsUtf8(*text);
    return options;
}

// What the note says of a kind found behind a mistake of saving.
std::string LikelyKindNote(Language lang, const LikelyKind& likely) {
    const bool ja = lang == Language::kJapanese;
    std::string seen = Utf8::FromUtf16(CodePage932::ToWide(likely.seen));
    if (likely.clue == KindClue::kTabSeparated)
        seen = TerminalText::Shown(seen.substr(0, seen.size() - 1)) + "<TAB>";
    else
        seen = TerminalText::Shown(seen);
    std::string kind = "--kind " + likely.kind;
    switch (likely.clue) {
        case KindClue::kByteOrderMark:
            return ja ? kind + "（最初のレコードの列 1 から。ファイルの先頭に BOM があります）"
                      : kind + " (column 1 of the first record, behind a byte order mark)";
        case KindClue::kHeaderRow:
            return ja ? kind + "（2 つ目の行の列 1 から。最初の行の列 1 は「" + seen +
                            "」で、見出し行のようです）"
                      : kind + " (column 1 of the second line; the first line's column 1 is \"" +
                            seen + "\", a header row it seems)";
        case KindClue::kZerosDropped:
            return ja ? kind + "（最初のレコードの列 1「" + seen +
                            "」から。先頭の 0 が消えたもののようです）"
                      : kind + " (column 1 of the first record is \"" + seen +
                            "\", its leading zeros dropped it seems)";
        case KindClue::kTabSeparated:
            return ja ? kind + "（最初の行は「" + seen + "」で始まります。タブ区切りのようです）"
                      : kind + " (the first line begins with \"" + seen +
                            "\"; the file looks tab-separated)";
    }
    return kind;
}

}  // namespace

int ToolRunner::Run() {
    // A reader that stops reading (| head) ends the listing, not the run:
    // the run, its files and its report are finished all the same.
#ifndef _WIN32  // Windows has no SIGPIPE: a write to a closed pipe fails
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (const std::string problem = NameProblem(options_); !problem.empty())
        return SetUpFailed(problem);
    std::string csvBytes;
    if (options_.command == Command::kConvertData) {
        // Beyond the limit the component refuses the text whole; what is
        // read past it is never needed.
        const size_t limit = static_cast<size_t>(kMaxCsvBytes);
        std::optional<std::string> bytes = CsvDataInput::ReadBytes(options_.csvFile, limit);
        if (!bytes)
            return SetUpFailed(options_.language == Language::kJapanese
                                   ? AsUtf8(options_.csvFile) + " を読み込めません"
                                   : "cannot read " + AsUtf8(options_.csvFile));
        csvBytes = std::move(*bytes);
    }

    FindKindAndVersion(csvBytes);

    ToolProgress progress(isatty(STDERR_FILENO) == 1 && !options_.quiet);
    // Before the run: the signals go to the signal thread only. A signal
    // while the run goes on cancels it (also one that came just before it
    // started); one after the run has settled its outcome changes nothing,
    // so that the run's output and exit status stand.
    std::optional<CancelSource> ownCancel;
    std::optional<CancelSignals> ownSignals;
    if (shared_ == nullptr) {
        ownCancel.emplace();
        ownSignals.emplace([&ownCancel](int /*signal*/) { ownCancel->RequestCancel(); });
    }
    const CancelSource& cancel = shared_ != nullptr ? shared_->source : *ownCancel;
    const CancelSignals& signals = shared_ != nullptr ? shared_->signals : *ownSignals;

    // Opened before the run, so that a report that cannot be written stops
    // the tool before any work; and once the signals are taken, so that an
    // interrupt never ends the tool while the report's temporary file is
    // there (it is removed or moved into place while they are still taken).
    std::optional<ReportFile> reportFile;
    if (!options_.report.empty()) {
        std::string problem;
        const bool fromStdin = options_.command == Command::kConvertData && options_.csvFile == "-";
        reportFile = ReportFile::Open(options_.report, fromStdin ? "" : options_.csvFile, problem);
        if (!reportFile)
            return SetUpFailed(ReportProblem(options_.language, options_.report, problem));
    }

    if (beforeStart_)
        beforeStart_();
    Result result = RunOperation(progress, cancel, csvBytes);
    progress.Finish();

    RunReport report;
    report.cancelled = result.outcome == Outcome::kCancelled;
    report.hresult = report.cancelled                        ? ToolReport::kCancelledHresult
                     : result.outcome == Outcome::kSucceeded ? S_OK
                                                             : E_FAIL;
    report.error = Utf8::ToUtf16(result.detail_text);
    const bool converted = options_.command != Command::kCheck;
    if (converted)
        CollectWrittenFiles(options_, result, report);
    written_ = report.writtenFiles;
    RunDetails::Complete(options_, result, csvBytes, report);
    // The count found beyond the list's cap; within it the list is the count.
    if (result.truncated && result.errors_found > 0)
        report.errorsFound = static_cast<unsigned long>(result.errors_found);
    std::string().swap(csvBytes);

    ToolReport printer(options_, stdout, stderr);
    printer.Begin(report);
    if (converted)
        CollectDocuments(result, report, printer);
    printer.End(report);
    int exitCode = kExitSuccess;
    switch (report.Status()) {
        case RunStatus::kOk:
            break;
        case RunStatus::kErrors:
            exitCode = kExitDataErrors;
            break;
        case RunStatus::kSetupError:
            exitCode = kExitSetUp;
            break;
        case RunStatus::kCancelled:
            exitCode = 128 + (signals.Received() != 0 ? signals.Received() : kDefaultCancelSignal);
            break;
    }
    // A report that was asked for and not written is a failure of its own,
    // whatever the run found; a cancelled run keeps its signal's status.
    if (reportFile && !WriteErrorReport(*reportFile, report) && !report.cancelled)
        exitCode = kExitSetUp;
    return exitCode;
}

// A problem of the set-up found before the run: one line on standard error
// and, for --json, an object that says so (no run, no documents).
int ToolRunner::SetUpFailed(const std::string& problem) const {
    std::fprintf(stderr, "tovrel: %s\n",
                 TerminalText::Shown(ToolReport::Labelled(options_, problem)).c_str());
    if (options_.json) {
        RunReport report;
        report.started = false;
        report.hresult = E_FAIL;
        report.problem = problem;
        report.stop.reason = StopReason::kSetUp;
        ToolReport printer(options_, stdout, nullptr);  // the line above says it
        printer.Begin(report);
        printer.End(report);
    }
    return kExitSetUp;
}

// A kind left out is column 1 of the first record; a version left out is
// the one version of the form in the folder. Either is said on standard
// error. What cannot be found stays empty, and the component says so.
void ToolRunner::FindKindAndVersion(const std::string& csvBytes) {
    const Language lang = options_.language;
    const auto note = [this](const std::string& text) {
        if (!options_.quiet)
            std::fprintf(stderr, "tovrel: %s\n",
                         TerminalText::Shown(ToolReport::Labelled(options_, text)).c_str());
    };
    if (!options_.kindGiven) {
        const std::optional<std::string> start =
            options_.command == Command::kConvertData
                ? std::optional<std::string>(csvBytes)
                : FirstRecord::StartOf(Trimmed(options_.csvFile));
        const std::string kind =
            start ? Utf8::FromUtf16(CodePage932::ToWide(FirstRecord::KindOf(*start)))
                  : std::string();
        if (!DefinitionFolder::FormOf(kind).empty()) {
            options_.kind = kind;
            note(lang == Language::kJapanese
                     ? "--kind " + kind + "（ファイルの最初のレコードの列 1 から）"
                     : "--kind " + kind + " (column 1 of the file's first record)");
        } else if (const std::optional<LikelyKind> likely =
                       start ? FirstRecord::LikelyKindOf(*start) : std::nullopt) {
            // The file was saved the wrong way: checked as the kind it
            // meant, its own errors and their hints say what went wrong.
            options_.kind = likely->kind;
            note(LikelyKindNote(lang, *likely));
        } else if (start) {
            const std::string shown = TerminalText::Shown(kind);
            note(lang == Language::kJapanese
                     ? "--kind をファイルから読み取れません（最初のレコードの列 1 が「" + shown +
                           "」）。--kind を指定してください。"
                     : "--kind cannot be taken from the file (column 1 of its first record is \"" +
                           shown + "\"); give --kind.");
        }
    }
    if (!options_.formVersionGiven) {
        const std::vector<std::string> versions =
            DefinitionFolder::VersionsOf(options_.definitions, options_.kind);
        if (versions.size() == 1) {
            options_.formVersion = versions.front();
            note(lang == Language::kJapanese
                     ? "--form-version " + versions.front() +
                           "（定義フォルダにあるこの様式の唯一のバージョン）"
                     : "--form-version " + versions.front() +
                           " (the one version of the form in the definitions folder)");
        }
    }
}

Result ToolRunner::RunOperation(ToolProgress& progress, const CancelSource& cancel,
                                const std::string& csvBytes) const {
    const Engine engine({PathOf(options_.definitions)});
    RunOptions run;
    run.kind = options_.kind;
    run.form_version = options_.formVersion;
    run.software_name = options_.software;
    run.producer_name = options_.producer;
    run.cancel = cancel.Token();
    run.progress = [&progress](int32_t done, int32_t total) { progress.Report(done, total); };
    switch (options_.command) {
        case Command::kCheck:
            return engine.Check(PathOf(options_.csvFile), run);
        case Command::kConvert:
            return engine.ConvertFile(PathOf(options_.csvFile), run, PathOf(options_.output));
        case Command::kConvertData:
            if (options_.lines)
                return engine.ConvertLines(CsvDataInput::SplitLines(csvBytes), run,
                                           TextEncoding::kShiftJis);
            return engine.ConvertData(csvBytes, run, TextEncoding::kShiftJis);
        case Command::kExplain:
        case Command::kHelp:
        case Command::kApp:
            break;  // run no operation
    }
    return Result{};
}

// Each XML text goes to the printer and is freed once printed.
void ToolRunner::CollectDocuments(Result& result, RunReport& report, ToolReport& printer) const {
    if (options_.json)
        JsonDocumentList::Print(result.documents, printer, AvailableProcessors());
    for (Document& d : result.documents) {
        ToolDocument document;
        document.csv = d.result_line;
        std::string().swap(d.xml);
        report.documents.push_back(std::move(document));
    }
}

bool ToolRunner::WriteErrorReport(ReportFile& file, const RunReport& report) const {
    std::string problem;
    bool written = ErrorReport::Write(ShownOptions(options_), report, file);
    if (written)
        written = file.Commit(problem);
    else
        file.Abandon(problem);
    if (!written)
        std::fprintf(stderr, "tovrel: %s\n",
                     TerminalText::Shown(ReportProblem(options_.language, options_.report, problem))
                         .c_str());
    return written;
}

// After a success the files written; after a failure the files the run
// could not undo (left in the folder, or written over a file of the user's),
// which the user must know of.
void ToolRunner::CollectWrittenFiles(const ToolOptions& options, const Result& result,
                                     RunReport& report) {
    if (options.command != Command::kConvert)
        return;
    // The component takes the folder trimmed; so does the listing.
    const std::string folder = Trimmed(options.output);
    if (folder.empty())
        return;
    report.outputFolder = folder;
    // The run's own list: the result list may carry "(2)", "(3)", ...
    // when another run took its name in the same second.
    for (const std::filesystem::path& path : result.written_files)
        report.writtenFiles.push_back(Utf8Of(path));
}

}  // namespace tovrel::cli
