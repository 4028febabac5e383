// The HTML error report of a run (--report): gathers what the page shows
// from the completed run (see RunDetails) and writes it.
#pragma once

#include <string>

#include "ReportFile.h"
#include "RunReport.h"
#include "ToolOptions.h"

namespace tovrel::cli {

class ErrorReport {
public:
    // report: completed by RunDetails::Complete. Returns false when the
    // page could not be written to the file.
    static bool Write(const ToolOptions& options, const RunReport& report, ReportFile& file);
};

}  // namespace tovrel::cli
