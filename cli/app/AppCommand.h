// `tovrel app [CSVFILE]`: starts the app's server on 127.0.0.1, opens the
// clerk's browser on the page (or prints its address), and ends on Ctrl-C
// or once the last page has been closed for a while.
//
// Runs on the tool's main thread; construct nothing that starts threads
// before it (it handles the signals itself).
#pragma once

#include <chrono>
#include <optional>

#include "ToolOptions.h"

namespace tovrel::cli {

class AppCommand {
public:
    // How long the server waits for a page that stopped saying it is open
    // (pages say so every few seconds, and a reload takes a moment).
    static constexpr std::chrono::seconds kPageGone{30};
    // How long the server waits for the first page once the browser was
    // opened (a browser that never showed it leaves no server behind).
    static constexpr std::chrono::seconds kFirstPage{180};

    // The exit status: 0 when ended, 3 when the server could not start.
    static int Run(const ToolOptions& options);
    // The same; nothing (and nothing shown) when the server could not start.
    static std::optional<int> Start(const ToolOptions& options);
};

}  // namespace tovrel::cli
