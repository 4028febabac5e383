#include "AppStart.h"

#include <cstdio>
#include <cstdlib>

#include "DefaultDefinitions.h"
#if TOVREL_TOOL_APP
#include "app/AppCommand.h"
#endif

namespace tovrel::cli {

namespace {

#if TOVREL_TOOL_APP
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
#endif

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

int AppStart::Run(const ToolOptions& options) {
#if TOVREL_TOOL_APP
    return AppCommand::Run(options);
#else
    // The tool cannot do the work asked for here (as for a set-up error).
    constexpr int kExitCannotRun = 3;
    std::fputs(options.language == Language::kEnglish
                   ? "tovrel app: this build of tovrel has no app; use check and convert\n"
                   : "tovrel app: この tovrel には画面（app）が入っていません。check と convert "
                     "をお使いください\n",
               stderr);
    return kExitCannotRun;
#endif
}

}  // namespace tovrel::cli
