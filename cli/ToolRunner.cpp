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
#include "ErrorReport.h"
#include "ReportFile.h"
#include "ToolCallback.h"
#include "common/Text.h"
#include "csv/CsvSource.h"
#include "output/ResultLine.h"
#include "platform/FileSystem.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNotStarted = 2;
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
// bytes would name another file, reported as missing. False, with a line on
// standard error, for the first name that is not.
bool NamesAreUtf8(const ToolOptions& options) {
    std::vector<const std::string*> names = {&options.definitions, &options.output};
    if (options.command != Command::kConvertData)
        names.push_back(&options.csvFile);  // a data conversion reads its file itself
    for (const std::string* name : names) {
        if (Utf8::IsValid(*name))
            continue;
        std::fprintf(stderr,
                     "tovrel: the name %s is not UTF-8 and cannot be represented; rename it or "
                     "give the name in UTF-8\n",
                     AsUtf8(*name).c_str());
        return false;
    }
    return true;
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
#ifndef _WIN32  // Windows has no SIGPIPE: a write to a closed pipe fails
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (!NamesAreUtf8(options_))
        return kExitNotStarted;
    std::u16string csvText;
    if (options_.command == Command::kConvertData) {
        // Beyond the limit the component refuses the text whole; what is
        // read past it is never needed.
        const size_t limit = static_cast<size_t>(CsvSource::kMaxFileSize);
        const std::optional<std::string> bytes = CsvDataInput::ReadBytes(options_.csvFile, limit);
        if (!bytes) {
            std::fprintf(stderr, "tovrel: cannot read %s\n", AsUtf8(options_.csvFile).c_str());
            return kExitNotStarted;
        }
        csvText = CsvDataInput::TextOf(*bytes, limit);
    }

    ToolCallback callback(isatty(STDERR_FILENO) == 1);
    // Released only after the signal thread has ended.
    ComRef<CDICsvConvXML> objectRef;
    if (FAILED(Converter::CreateInstance(objectRef.out()))) {
        std::fprintf(stderr, "tovrel: the component cannot be created\n");
        return kExitNotStarted;
    }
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
        if (!reportFile) {
            std::fprintf(stderr, "tovrel: the report %s cannot be written: %s\n",
                         options_.report.c_str(), problem.c_str());
            return kExitNotStarted;
        }
    }

    if (beforeStart_)
        beforeStart_();
    RunReport report;
    report.hresult = Start(*object, callback, csvText);
    report.started = SUCCEEDED(report.hresult);
    // The job holds its own copy of the text; only the report reads it again.
    if (!reportFile)
        std::u16string().swap(csvText);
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
    ToolReport printer(options_, stdout);
    printer.Begin(report);
    if (report.started && options_.command != Command::kCheck) {
        CollectDocuments(*object, report, printer);
        CollectWrittenFiles(component, report);
    }
    report.records = callback.RecordCount();
    // The worker still holds the callback until it ends.
    WorkerCount::WaitUntilNone();

    printer.End(report);
    int exitCode = kExitSuccess;
    if (!report.started)
        exitCode = kExitNotStarted;
    else if (report.cancelled)
        exitCode = 128 + (signals.Received() != 0 ? signals.Received() : kDefaultCancelSignal);
    else if (FAILED(report.hresult))
        exitCode = kExitFailed;
    // A report that was asked for and not written is a failure of its own,
    // whatever the run found; a cancelled run keeps its signal's status.
    if (reportFile && !WriteErrorReport(*reportFile, report, csvText) && !report.cancelled)
        exitCode = kExitNotStarted;
    return exitCode;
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
            break;  // runs no operation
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
            printer.Document(document.csv, Utf8::FromUtf16(xml.text()));
        report.documents.push_back(std::move(document));
        hr = object.GetNext(csv.out(), xml.out());
    }
}

bool ToolRunner::WriteErrorReport(ReportFile& file, const RunReport& report,
                                  const std::u16string& csvText) const {
    std::string problem;
    bool written = ErrorReport::Write(ShownOptions(options_), report, csvText, file);
    if (written)
        written = file.Commit(problem);
    else
        file.Abandon(problem);
    if (!written)
        std::fprintf(stderr, "tovrel: the report %s cannot be written%s%s\n",
                     options_.report.c_str(), problem.empty() ? "" : ": ", problem.c_str());
    return written;
}

void ToolRunner::CollectWrittenFiles(const Converter& component, RunReport& report) const {
    if (options_.command != Command::kConvert || FAILED(report.hresult) || report.cancelled)
        return;
    // The component takes the folder trimmed; so does the listing.
    const std::u16string folder = TrimText(std::u16string_view(Wide(options_.output)));
    if (folder.empty() || report.documents.empty())
        return;
    report.outputFolder = Utf8::FromUtf16(folder);
    // The component's own list: the result list may carry "(2)", "(3)", ...
    // when another run took its name in the same second.
    for (const std::u16string& path : component.WrittenFiles())
        report.writtenFiles.push_back(Utf8::FromUtf16(path));
}

}  // namespace tovrel::cli
