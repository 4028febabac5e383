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
// Set when the CancelSignals ends (the run and its clean-up are over).
HANDLE gEnded = nullptr;

// The system ends the process as soon as the handler of a closing console
// (or a log-off, a shut-down) returns, and at the latest after about this
// long: the handler waits so much for the cancelled run to clean up.
constexpr DWORD kCloseGraceMs = 5000;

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
    HANDLE ended = nullptr;
    {
        const std::lock_guard lock(HandlerMutex());
        if (gActive == nullptr || gDeliver == nullptr)
            return FALSE;  // the system's default: end the process
        gDeliver(*gActive, SignalOf(event));
        ended = gEnded;
    }
    // Handled: the run is cancelled and ends by itself.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && ended != nullptr)
        WaitForSingleObject(ended, kCloseGraceMs);
    return TRUE;
}

}  // namespace

CancelSignals::CancelSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const std::lock_guard lock(HandlerMutex());
    gActive = this;
    if (gEnded == nullptr)
        gEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // kept for the process
    else
        ResetEvent(gEnded);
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
    if (gEnded != nullptr)
        SetEvent(gEnded);
}

// Not used on Windows: the handler needs no thread of the tool's.
void CancelSignals::Run() {}

}  // namespace tovrel::cli
