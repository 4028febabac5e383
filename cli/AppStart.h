// The seam between a file given without a subcommand (DroppedFiles) and
// the tool's app: the one place where such files are handed to the app.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ToolOptions.h"

namespace tovrel::cli {

class AppStart {
public:
    // Opens the files (UTF-8 names of existing files, at least one) in the
    // app and runs it until it ends; its exit status then. Nothing when the
    // app cannot start (this build has none, or it could not show itself):
    // nothing has been written or shown then, and the caller checks the
    // files itself.
    static std::optional<int> Open(const std::vector<std::string>& files);
    // `tovrel app`: runs the app until it ends and gives its exit status; in
    // a build without the app, says so and gives 3 (it cannot run here).
    static int Run(const ToolOptions& options);
};

}  // namespace tovrel::cli
