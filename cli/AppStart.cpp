#include "AppStart.h"

#include <cstdlib>

#include "DefaultDefinitions.h"
#include "ToolOptions.h"
#if TOVREL_TOOL_APP
#include "app/AppCommand.h"
#endif

namespace tovrel::cli {

namespace {

// A desktop to show a browser on: without one the app could only print
// its address, which a clerk who dropped a file never sees.
bool HasDesktop() {
#ifdef _WIN32
    return true;
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

}  // namespace

std::optional<int> AppStart::Open(const std::vector<std::string>& files) {
#if TOVREL_TOOL_APP
    if (files.empty() || !HasDesktop())
        return std::nullopt;
    ToolOptions options;
    options.command = Command::kApp;
    options.definitions = DefaultDefinitions::Folder();
    // The app shows one file; the others of a drop are opened from the page.
    options.csvFile = files.front();
    return AppCommand::Start(options);
#else
    (void)files;
    return std::nullopt;  // no app in this build
#endif
}

}  // namespace tovrel::cli
