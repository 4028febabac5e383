// What the tool asks of the user's desktop when it was started on a file
// (a file dropped onto it): the system's opener for a file, and a console
// window that stays until the user has read it.
//
// Main thread only.
#pragma once

#include <string>

namespace tovrel::cli {

class Desktop {
public:
    // Hands the file (a UTF-8 name) to the system's opener for its type:
    // ShellExecuteEx on Windows, xdg-open on Linux, started with the name
    // as its own argument (never through a shell). False when the opener
    // could not be started or refused the file.
    static bool Open(const std::string& file);

    // On Windows, when the tool is the only process of its console (the
    // system opened the window for the tool alone, as for a file dropped
    // onto it), prints prompt and waits for a key, so that the window does
    // not close before the user has read it. Elsewhere nothing.
    static void HoldOwnConsole(const std::string& prompt);
};

}  // namespace tovrel::cli
