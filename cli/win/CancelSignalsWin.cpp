// CancelSignals on Windows: Ctrl-C, Ctrl-Break and the console's close,
// log-off and shut-down events reach the console's control handler, which
// the system calls on a thread of its own; the handler passes them on as
// the signal a POSIX system would send.
#include <csignal>
#include <mutex>

#include <tovrel/platform/win/WindowsHeaders.h>
#include "CancelSignals.h"

namespace tovrel::cli {

namespace {

// The one CancelSignals of the process, while it lives; guarded by
// HandlerMutex() against the handler's thread.
CancelSignals* gActive = nullptr;
void (*gDeliver)(CancelSignals&, int) = nullptr;

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:  // close, log-off, shut-down
            return SIGTERM;
    }
}

BOOL WINAPI OnControl(DWORD event) {
    const std::lock_guard lock(HandlerMutex());
    if (gActive == nullptr || gDeliver == nullptr)
        return FALSE;  // the system's default: end the process
    gDeliver(*gActive, SignalOf(event));
    // Handled: the run is cancelled and ends by itself. (For a console
    // that closes, the system ends the process once the handler returns.)
    return TRUE;
}

}  // namespace

CancelSignals::CancelSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const std::lock_guard lock(HandlerMutex());
    gActive = this;
    gDeliver = [](CancelSignals& signals, int signal) {
        signals.received_.store(signal);
        signals.onSignal_(signal);
    };
    SetConsoleCtrlHandler(&OnControl, TRUE);
}

CancelSignals::~CancelSignals() {
    SetConsoleCtrlHandler(&OnControl, FALSE);
    const std::lock_guard lock(HandlerMutex());
    gActive = nullptr;
}

// Not used on Windows: the handler needs no thread of the tool's.
void CancelSignals::Run() {}

}  // namespace tovrel::cli
