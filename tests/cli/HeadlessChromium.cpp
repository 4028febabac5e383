/*
 * Looks for an installed Chromium and runs it on one page under the timeout program, so that a
 * hung browser cannot block the tests; Run takes the path that Find returns.
 */
#include "HeadlessChromium.h"

#include <unistd.h>

namespace tovrel::test {

namespace {

constexpr const char* kTimeoutSeconds = "60";

}  // namespace

std::optional<std::string> HeadlessChromium::Find() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(path, X_OK) == 0)
            return std::string(path);
    return std::nullopt;
}

ToolOutput HeadlessChromium::Run(const std::string& browser, const std::filesystem::path& profile,
                                 const std::vector<std::string>& extra, const std::string& url) {
    // A folder that already exists is accepted and not emptied, so the caller must pass a new one
    // for each run.
    std::filesystem::create_directories(profile);
    // The order matters: timeout reads the seconds first, then the program, then that program's
    // own arguments.
    std::vector<std::string> args = {kTimeoutSeconds,
                                     browser,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string()};
    // The browser's sandbox refuses to start as root.
    if (::geteuid() == 0)
        args.push_back("--no-sandbox");
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    return ToolProcess::RunProgram("timeout", args);
}

}  // namespace tovrel::test
