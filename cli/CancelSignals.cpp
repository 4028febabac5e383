#include "CancelSignals.h"

#include <csignal>

namespace tovrel::cli {

namespace {

// SIGUSR1 only wakes the signal thread when the tool ends.
sigset_t WaitedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A closed terminal or a dropped connection, and the quit key: ended on
    // the spot, a run would leave its temporary files behind.
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

CancelSignals::CancelSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = WaitedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] { Run(); });
    native_ = thread_.native_handle();
}

CancelSignals::~CancelSignals() {
    stopping_.store(true);
    pthread_kill(native_, SIGUSR1);
    thread_.join();
}

void CancelSignals::Run() {
    const sigset_t set = WaitedSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (stopping_.load())
            return;
        if (signal != SIGUSR1) {
            received_.store(signal);
            onSignal_(signal);
        }
    }
}

}  // namespace tovrel::cli
