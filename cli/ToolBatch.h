// Several CSV files in one run of the tool (tovrel check a.csv b.csv ...):
// each file is a run of its own, one after the other, with its own kind
// (taken from the file when --kind is left out), its own result and
// summary and, for a conversion with --output, a folder of its own under
// it named after the file, or --output itself (--output-shared), where a
// document that replaces one an earlier file wrote is reported (exit 3).
// One file runs exactly as it always has.
//
// The exit status is the worst of the files': a cancel (128 + signal) over
// a set-up problem (3) over data errors (1) over success (0); a cancel
// ends the batch, the files after it are not run. With --json the output
// is an array of the files' objects, in order, each as one file's run
// prints it; with one file it is that object alone.
//
// Used on the tool's main thread only.
#pragma once

#include "ToolOptions.h"

namespace tovrel::cli {

namespace ToolBatch {

// Runs every file of options.csvFiles (or the one file of a data
// conversion) and returns the exit status.
int Run(ToolOptions options);

// The worse of two exit statuses of files' runs, as above.
int Worse(int a, int b);

}  // namespace ToolBatch

}  // namespace tovrel::cli
