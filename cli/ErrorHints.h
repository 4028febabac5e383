// Hints for the mistakes clerks make when they save or hand over a file:
// what the tool sees in the file beside an error, in the run's language.
// A hint stands beside the error table's message, never in its place.
//
// Used on the tool's main thread only, once the run has ended.
#pragma once

#include "RunReport.h"
#include "ToolOptions.h"

namespace tovrel::cli {

namespace ErrorHints {

// Sets the hint of every error of the report that one fits.
void Add(const ToolOptions& options, RunReport& report);

}  // namespace ErrorHints

}  // namespace tovrel::cli
