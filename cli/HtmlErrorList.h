// The parts of the error report that hold every error however many there
// are: the summary by column and code (a systematic mistake shows as one
// line: "column 3 年号: HCD6143E in 3334 records") and the flat list of the
// errors (record, line, column, name, value, code, message, hint). The list
// is written out whole up to HtmlReport::kWholeList errors; a longer one has
// its first page written out and all of it in a compact data block, which
// the page's script pages through.
//
// Used on the tool's main thread only.
#pragma once

#include "HtmlOut.h"
#include "HtmlReport.h"

namespace tovrel::cli {

namespace HtmlErrorList {

void WriteColumnSummary(const HtmlReportInput& in, HtmlOut& out);
void WriteList(const HtmlReportInput& in, HtmlOut& out);

}  // namespace HtmlErrorList

}  // namespace tovrel::cli
