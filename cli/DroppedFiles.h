// Files given without a subcommand (tovrel FILE...): what the system runs
// when files are dropped onto the tool or opened with it. They go to the
// app (AppStart); where it cannot start, each file is checked as
// "tovrel check --report REPORT FILE" would (kind and form version found
// from the file and the bundled definitions), its report is written beside
// it as ReportFor names it and handed to the system's opener, and a
// console window opened for the tool alone waits for a key before it
// closes.
//
// Main thread only.
#pragma once

#include <string>

namespace tovrel::cli {

class DroppedFiles {
public:
    // Whether the command line is such files: one argument or more, none an
    // option, the first not a subcommand, each an existing regular file.
    // Anything else is left to the parser (a misspelt subcommand stays a
    // usage error).
    static bool Given(int argc, char** argv);

    // Runs them; the exit status is the app's, or the highest of the checks'
    // (0 no errors, 1 errors found, 3 a file that could not be checked or a
    // report that could not be written).
    static int Run(int argc, char** argv);

    // The report of a file: beside it, its name without the extension
    // followed by "-report.html" (C:\data\kind005.csv gives
    // C:\data\kind005-report.html).
    static std::string ReportFor(const std::string& file);
};

}  // namespace tovrel::cli
