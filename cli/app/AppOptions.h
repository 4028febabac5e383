// The options of `tovrel app` beyond those every run subcommand has.
#pragma once

namespace tovrel::cli {

struct AppOptions {
    bool noBrowser = false;  // print the page's address instead of opening it
    int port = 0;            // 0: a free port the system chooses
};

}  // namespace tovrel::cli
