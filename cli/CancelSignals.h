// Ctrl-C, termination requests, hangups and the quit key, handled on a thread of their own
// (sigwait) so that nothing but async-signal-safe work happens in a signal
// context. Construct it before any other thread starts: the signals are
// blocked in the constructing thread and in every thread started later.
#pragma once

#ifndef _WIN32
#include <pthread.h>
#endif

#include <atomic>
#include <functional>
#include <thread>

namespace tovrel::cli {

class CancelSignals {
public:
    // onSignal runs on the signal thread, once per SIGINT, SIGTERM, SIGHUP
    // or SIGQUIT.
    explicit CancelSignals(std::function<void(int)> onSignal);
    ~CancelSignals();
    CancelSignals(const CancelSignals&) = delete;
    CancelSignals& operator=(const CancelSignals&) = delete;

    // The last signal received (0 for none).
    int Received() const { return received_.load(); }

private:
    void Run();

    std::function<void(int)> onSignal_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> received_{0};
#ifndef _WIN32  // Windows: the console's control handler (win/CancelSignalsWin.cpp)
    pthread_t native_{};
#endif
    std::thread thread_;
};

}  // namespace tovrel::cli
