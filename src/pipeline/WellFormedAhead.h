// Proves documents well formed while the pass still builds the others: the
// pass hands over each finished document, and a few threads of its own
// check them in batches, recording nothing. What it proves only spares the
// check after the pass (WellFormedCheck) those documents; a document it
// did not check, or found not well formed, is checked there as before, so
// the run's outcome and what it records are the same with it or without.
//
// One run at a time: Start, Add, Finish and Stop come from the run's
// thread; the checking threads are the object's own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/Mutex.h"

namespace tovrel {

class WellFormedAhead {
public:
    // Documents a thread takes at a time: it wakes for a batch, not for
    // every document.
    static constexpr size_t kBatch = 16;
    // Threads at most: beside the run's thread, its record checks' helpers
    // and the file writer, a few threads keep up with the pass.
    static constexpr size_t kMaxThreads = 3;

    WellFormedAhead() = default;
    // Stop().
    ~WellFormedAhead();
    WellFormedAhead(const WellFormedAhead&) = delete;
    WellFormedAhead& operator=(const WellFormedAhead&) = delete;

    // The checking threads for a process that may use this many
    // processors: those its run's thread, the record checks' helpers and
    // the writer leave, at least 1 and at most kMaxThreads; 0 on one
    // processor.
    static size_t ThreadsFor(size_t processors);
    // Starts up to threads threads; false when none started.
    bool Start(size_t threads) noexcept;
    // Hands over a finished document (UTF-8), which must stay alive and
    // unchanged until Finish or Stop returns. Nothing when stopped or out
    // of memory: the document is then simply not proved here.
    void Add(const std::string* text) noexcept;
    // Stops the threads once each has finished the batch it reads and
    // hands out the texts proved well formed; the documents not yet read
    // (at most kBatch - 1 at the end of the pass, more when the threads
    // fell behind) are not among them. Empty after Stop.
    std::unordered_set<const std::string*> Finish() noexcept;
    // Stops the threads as Finish does and forgets every verdict; the texts
    // handed over may go once it returns.
    void Stop() noexcept;

private:
    // A thread's life: its own reader, then batches until stopped.
    void Work() noexcept;
    void StopThreads() noexcept TOVREL_EXCLUDES(mutex_);

    std::vector<std::thread> threads_;  // started and joined by the run's thread
    Mutex mutex_;
    std::condition_variable added_;  // a batch is waiting, or stopping
    std::vector<const std::string*> texts_ TOVREL_GUARDED_BY(mutex_);  // in order of Add
    size_t next_ TOVREL_GUARDED_BY(mutex_) = 0;  // the first text no thread took
    std::unordered_set<const std::string*> proved_ TOVREL_GUARDED_BY(mutex_);
    bool stopping_ TOVREL_GUARDED_BY(mutex_) = false;
};

}  // namespace tovrel
