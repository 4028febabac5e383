// One run of the tool through the library's plain interface: runs the
// operation on the tool's main thread (a signal thread may cancel it), then
// prints its errors and, for conversions, its documents, and writes the
// report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ToolOptions.h"
#include "ToolReport.h"

#include <tovrel/tovrel.h>

namespace tovrel::cli {

class CancelSignals;
class ReportFile;
class ToolProgress;

// The cancel of runs one after the other (ToolBatch): one flag that a
// signal sets, and the signals taken from before the first run to after
// the last, so that a signal between two runs cancels the next.
struct SharedCancel {
    const CancelSource& source;
    const CancelSignals& signals;
};

class ToolRunner {
public:
    // beforeStart, when given, runs once the signals are taken, just before
    // the operation starts (a seam for tests of that moment). shared, when
    // given, outlives the runner: the run takes its cancel and signals
    // instead of its own.
    explicit ToolRunner(ToolOptions options, std::function<void()> beforeStart = {},
                        const SharedCancel* shared = nullptr)
        : options_(std::move(options)), beforeStart_(std::move(beforeStart)), shared_(shared) {}

    // The exit status: 0 success, 1 the data has errors, 3 the run could not
    // do its work because of its set-up (an argument the component refused,
    // the operation not started, its input not read, a name not UTF-8, the
    // report's place refused or the report not written), 128 + signal when
    // cancelled (also when the report could then not be written).
    int Run();
    // After Run: the files the run wrote (XML files and the result list).
    const std::vector<std::string>& WrittenFiles() const { return written_; }
    // The files of a conversion into a folder that the tool names: after a
    // success those written, after a failure those the run could not undo
    // (Result::written_files), with the folder.
    static void CollectWrittenFiles(const ToolOptions& options, const Result& result,
                                    RunReport& report);

private:
    int SetUpFailed(const std::string& problem) const;
    // The kind left out is taken from the first record (csvBytes, for a
    // data conversion; else the file), the form version left out from the
    // definitions folder when it holds one version of the form.
    void FindKindAndVersion(const std::string& csvBytes);
    Result RunOperation(ToolProgress& progress, const CancelSource& cancel,
                        const std::string& csvBytes) const;
    // Prints each document as it is taken (--json) and frees its text.
    void CollectDocuments(Result& result, RunReport& report, ToolReport& printer) const;
    // Writes the HTML report and moves it into place; false, with a line on
    // standard error, when that fails.
    bool WriteErrorReport(ReportFile& file, const RunReport& report) const;

    ToolOptions options_;
    std::function<void()> beforeStart_;
    const SharedCancel* shared_;
    std::vector<std::string> written_;
};

}  // namespace tovrel::cli
