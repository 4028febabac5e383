// One run of the tool as a client of the component: starts the operation,
// waits for OnStopBinding, then fetches the detail error text and, for
// conversions, the documents.
//
// Runs on the tool's main thread; the component's callbacks arrive on its
// worker thread (see ToolCallback).
#pragma once

#include <functional>
#include <string>

#include "ToolOptions.h"
#include "ToolReport.h"

#include <tovrel/component/CDICsvConvXML.h>

namespace tovrel {
class Converter;
}

namespace tovrel::cli {

class ReportFile;
class ToolCallback;

class ToolRunner {
public:
    // beforeStart, when given, runs once the signals are taken, just before
    // the operation starts (a seam for tests of that moment).
    explicit ToolRunner(ToolOptions options, std::function<void()> beforeStart = {})
        : options_(std::move(options)), beforeStart_(std::move(beforeStart)) {}

    // The exit status: 0 success, 1 the data has errors, 3 the run could not
    // do its work because of its set-up (an argument the component refused,
    // the operation not started, its input not read, a name not UTF-8, the
    // report's place refused or the report not written), 128 + signal when
    // cancelled (also when the report could then not be written).
    int Run();

private:
    int SetUpFailed(const std::string& problem) const;
    void FindKindAndVersion(const std::u16string& csvText);
    HRESULT Start(CDICsvConvXML& object, ToolCallback& callback, const std::u16string& csvText);
    void CollectDocuments(CDICsvConvXML& object, RunReport& report, ToolReport& printer) const;
    // Writes the HTML report and moves it into place; false, with a line on
    // standard error, when that fails.
    bool WriteErrorReport(ReportFile& file, const RunReport& report) const;
    void CollectWrittenFiles(const Converter& component, RunReport& report) const;
    static std::string WrittenFileOf(const RunReport& report, const std::u16string& resultLine);

    ToolOptions options_;
    std::function<void()> beforeStart_;
};

}  // namespace tovrel::cli
