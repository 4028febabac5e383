// Debian's Chromium in headless mode, for tests that load a page in a real
// browser: a fresh empty profile per run, no network services of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace tovrel::test {

class HeadlessChromium {
public:
    // The browser's path; nothing when it is not installed.
    static std::optional<std::string> Find();

    // Runs the browser on the URL with the extra arguments (--dump-dom,
    // --screenshot=FILE, ...), with profile as its new empty profile
    // folder. Ends it after a minute if it hangs.
    static ToolOutput Run(const std::string& browser, const std::filesystem::path& profile,
                          const std::vector<std::string>& extra, const std::string& url);
};

}  // namespace tovrel::test
