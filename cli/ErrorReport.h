// The HTML error report of a run (--report): gathers what the page shows
// (the run's outcome, the CSV records with errors as the tool reads them
// again, the column names of the validation definition) and writes it. The
// CSV text is read again only for records with errors, or for the number
// of records when the run reported none.
#pragma once

#include <string>

#include "ReportFile.h"
#include "ToolOptions.h"
#include "ToolReport.h"

namespace tovrel::cli {

class ErrorReport {
public:
    // csvText: the text a data conversion handed over (unused for a check
    // or a file conversion, whose file is read again). report.records is
    // taken as the number of records when it is not 0. Returns false when
    // the page could not be written to the file.
    static bool Write(const ToolOptions& options, const RunReport& report,
                      const std::u16string& csvText, ReportFile& file);
};

}  // namespace tovrel::cli
