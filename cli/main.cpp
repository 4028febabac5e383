// tovrel: checks and converts CSV files of electronic tax-deduction
// certificates through the component, as a host application would.
#include <cstdio>
#include <exception>
#include <optional>

#include "AppStart.h"
#include "DroppedFiles.h"
#include "ExplainCommand.h"
#include "ToolBatch.h"
#include "ToolOptions.h"

// Picks one way to run and returns its exit code. Dropped files are tested before the options are
// parsed, so such a command line never reaches Parse. When Parse gives no options, the exit code
// it was handed is returned; an exception that reaches main is printed to stderr and ends in 2.
int main(int argc, char** argv) {
    try {
        if (tovrel::cli::DroppedFiles::Given(argc, argv))
            return tovrel::cli::DroppedFiles::Run(argc, argv);
        int exitCode = 0;
        std::optional<tovrel::cli::ToolOptions> options =
            tovrel::cli::ToolOptions::Parse(argc, argv, exitCode);
        if (!options)
            return exitCode;
        if (options->command == tovrel::cli::Command::kExplain)
            return tovrel::cli::ExplainCommand::Run(*options, stdout, stderr);
        if (options->command == tovrel::cli::Command::kApp)
            return tovrel::cli::AppStart::Run(*options);
        // The last use of the options, so they can be moved.
        return tovrel::cli::ToolBatch::Run(std::move(*options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovrel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tovrel: unexpected error\n");
    }
    return 2;
}
