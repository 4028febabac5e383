#include "ToolRunner.h"

#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/ComRef.h>
#include <tovrel/platform/Utf8.h>
#include "CancelSignals.h"
#include "CsvDataInput.h"
#include "DefinitionFolder.h"
#include "ErrorReport.h"
#include "FirstRecord.h"
#include "ReportFile.h"
#include "RunDetails.h"
#include "ToolCallback.h"
#include "common/Text.h"
#include "csv/CsvSource.h"
#include "output/ResultLine.h"
#include "platform/FileSystem.h"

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

std::u16string Wide(const std::string& utf8) {
    return Utf8::ToUtf16(utf8);
}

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

// "the report r.html cannot be written: why" in the language.
std::string ReportProblem(Language language, const std::string& report, const std::string& why) {
    const std::string shown = AsUtf8(report);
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

}  // namespace

int ToolRunner::Run() {
    // A reader that stops reading (| head) ends the listing, not the run:
    // the run, its files and its report are finished all the same.
    std::signal(SIGPIPE, SIG_IGN);
    if (const std::string problem = NameProblem(options_); !problem.empty())
        return SetUpFailed(problem);
    std::u16string csvText;
    if (options_.command == Command::kConvertData) {
        // Beyond the limit the component refuses the text whole; what is
        // read past it is never needed.
        const size_t limit = static_cast<size_t>(CsvSource::kMaxFileSize);
        const std::optional<std::string> bytes = CsvDataInput::ReadBytes(options_.csvFile, limit);
        if (!bytes)
            return SetUpFailed(options_.language == Language::kJapanese
                                   ? AsUtf8(options_.csvFile) + " を読み込めません"
                                   : "cannot read " + AsUtf8(options_.csvFile));
        csvText = CsvDataInput::TextOf(*bytes, limit);
    }

    FindKindAndVersion(csvText);

    ToolCallback callback(isatty(STDERR_FILENO) == 1 && !options_.quiet);
    // Released only after the signal thread has ended.
    ComRef<CDICsvConvXML> objectRef;
    if (FAILED(Converter::CreateInstance(objectRef.out())))
        return SetUpFailed(Say(options_.language, "コンポーネントを作成できません",
                               "the component cannot be created"));
    CDICsvConvXML* const object = objectRef.get();
    // The C++ class behind the interface, for what the interface does not
    // tell: whether the run was really cancelled, and the files it wrote.
    const auto& component = static_cast<const Converter&>(*object);
    // Before the first worker thread: the signals go to this thread only.
    // A signal while the run goes on cancels it; one after the run has
    // ended changes nothing, so that the run's output and exit status stand.
    CancelSignals signals([&callback, object](int /*signal*/) { callback.RequestCancel(object); });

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
    RunReport report;
    report.hresult = Start(*object, callback, csvText);
    report.started = SUCCEEDED(report.hresult);
    // The component forgets a cancel request when a run starts: one that
    // came in before is made again (the signal thread records the signal
    // before it asks, so that none falls between the two).
    if (report.started && signals.Received() != 0)
        callback.RequestCancel(object);
    if (report.started) {
        report.hresult = callback.WaitForStop();
        // A cancel request can come too late to stop the run; then the run
        // counts as finished, with its documents and files.
        report.cancelled = component.LastRunCancelled();
    }
    BstrHolder error;
    object->GetError(error.out());
    report.error = error.text();
    report.errors = ErrorEntries::Parse(report.error);
    report.records = callback.RecordCount();
    report.checked = callback.CheckedCount();
    // The worker still holds the callback until it ends; and the details
    // below read the definition and the records as a run does.
    WorkerCount::WaitUntilNone();
    const bool converted = report.started && options_.command != Command::kCheck;
    if (converted)
        CollectWrittenFiles(component, report);
    RunDetails::Complete(options_, csvText, report);

    ToolReport printer(options_, stdout, stderr);
    printer.Begin(report);
    if (converted)
        CollectDocuments(*object, report, printer);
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
    std::fprintf(stderr, "tovrel: %s\n", problem.c_str());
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
void ToolRunner::FindKindAndVersion(const std::u16string& csvText) {
    const Language lang = options_.language;
    const auto note = [this](const std::string& text) {
        if (!options_.quiet)
            std::fprintf(stderr, "tovrel: %s\n", text.c_str());
    };
    if (!options_.kindGiven) {
        const std::optional<std::string> start =
            options_.command == Command::kConvertData
                ? std::optional<std::string>(CodePage932::ToAnsi(csvText))
                : FirstRecord::StartOf(
                      Utf8::FromUtf16(TrimText(std::u16string_view(Wide(options_.csvFile)))));
        const std::string kind =
            start ? Utf8::FromUtf16(CodePage932::ToWide(FirstRecord::KindOf(*start)))
                  : std::string();
        if (!DefinitionFolder::FormOf(kind).empty()) {
            options_.kind = kind;
            note(lang == Language::kJapanese
                     ? "--kind " + kind + "（ファイルの最初のレコードの列 1 から）"
                     : "--kind " + kind + " (column 1 of the file's first record)");
        } else if (start) {
            note(lang == Language::kJapanese
                     ? "--kind をファイルから読み取れません（最初のレコードの列 1 が「" + kind +
                           "」）。--kind を指定してください。"
                     : "--kind cannot be taken from the file (column 1 of its first record is \"" +
                           kind + "\"); give --kind.");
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

HRESULT ToolRunner::Start(CDICsvConvXML& object, ToolCallback& callback,
                          const std::u16string& csvText) {
    const BstrHolder kind(Wide(options_.kind));
    const BstrHolder version(Wide(options_.formVersion));
    const BstrHolder folder(Wide(options_.definitions));
    switch (options_.command) {
        case Command::kCheck: {
            const BstrHolder path(Wide(options_.csvFile));
            return object.CsvCheckToDeduction(path.get(), kind.get(), version.get(), folder.get(),
                                              &callback);
        }
        case Command::kConvert: {
            const BstrHolder path(Wide(options_.csvFile));
            const BstrHolder software(Wide(options_.software));
            const BstrHolder producer(Wide(options_.producer));
            const BstrHolder output(Wide(options_.output));
            return object.CsvConvToDeduction(path.get(), kind.get(), version.get(), folder.get(),
                                             software.get(), producer.get(), output.get(),
                                             &callback);
        }
        case Command::kConvertData: {
            const BstrHolder software(Wide(options_.software));
            const BstrHolder producer(Wide(options_.producer));
            VARIANT data;
            if (!CsvDataInput::MakeVariant(csvText, options_.lines, data)) {
                VariantClear(&data);
                return E_OUTOFMEMORY;
            }
            const HRESULT hr =
                object.CsvConvToDeductionData(data, kind.get(), version.get(), folder.get(),
                                              software.get(), producer.get(), &callback);
            VariantClear(&data);  // the job holds its own copy
            return hr;
        }
        case Command::kExplain:
        case Command::kHelp:
            break;  // run no operation
    }
    return E_FAIL;
}

// Each XML text goes to the printer as it is fetched and is not kept.
void ToolRunner::CollectDocuments(CDICsvConvXML& object, RunReport& report,
                                  ToolReport& printer) const {
    BstrHolder csv;
    BstrHolder xml;
    HRESULT hr = object.GetFirst(csv.out(), xml.out());
    // The documents end where both texts come back empty.
    while (SUCCEEDED(hr) && (SysStringLen(csv.get()) > 0 || SysStringLen(xml.get()) > 0)) {
        ToolDocument document;
        document.csv = Utf8::FromUtf16(csv.text());
        if (options_.json)
            printer.Document(document.csv, Utf8::FromUtf16(xml.text()),
                             WrittenFileOf(report, csv.text()));
        report.documents.push_back(std::move(document));
        hr = object.GetNext(csv.out(), xml.out());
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
                     ReportProblem(options_.language, options_.report, problem).c_str());
    return written;
}

void ToolRunner::CollectWrittenFiles(const Converter& component, RunReport& report) const {
    if (options_.command != Command::kConvert || FAILED(report.hresult) || report.cancelled)
        return;
    // The component takes the folder trimmed; so does the listing.
    const std::u16string folder = TrimText(std::u16string_view(Wide(options_.output)));
    if (folder.empty() || component.WrittenFiles().empty())
        return;
    report.outputFolder = Utf8::FromUtf16(folder);
    // The component's own list: the result list may carry "(2)", "(3)", ...
    // when another run took its name in the same second.
    for (const std::u16string& path : component.WrittenFiles())
        report.writtenFiles.push_back(Utf8::FromUtf16(path));
}

// The written file whose name the result line gives; empty for none.
std::string ToolRunner::WrittenFileOf(const RunReport& report, const std::u16string& resultLine) {
    const std::string name = Utf8::FromUtf16(ResultLine::FileNameOf(resultLine));
    if (name.empty())
        return "";
    for (const std::string& path : report.writtenFiles)
        if (path.size() > name.size() && path.ends_with(name) &&
            path[path.size() - name.size() - 1] == '/')
            return path;
    return "";
}

}  // namespace tovrel::cli
