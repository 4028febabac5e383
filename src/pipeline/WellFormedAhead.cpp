/*
 * Add queues text pointers in texts_, and next_ parts those already taken from those waiting.
 * Worker threads take full batches under mutex_, parse them with the lock released and put the
 * good ones in proved_. Finish and Stop both join the workers before they clear the queue, so no
 * text is read after either returns; Finish also hands out the verdicts. Once stopped, Add accepts
 * nothing more.
 */
#include "pipeline/WellFormedAhead.h"

#include <algorithm>
#include <array>

#include "common/ErrorCollector.h"
#include "pipeline/RecordCheckHelpers.h"
#include "xml/WellFormedReader.h"

namespace tovrel {

namespace {

constexpr const char16_t* kSystemId = u"Tovrel";
// The run's thread and the file writer.
constexpr size_t kOtherThreads = 2;

}  // namespace

WellFormedAhead::~WellFormedAhead() {
    // A std::thread destroyed while joinable would end the process.
    Stop();
}

size_t WellFormedAhead::ThreadsFor(size_t processors) {
    if (processors < 2)
        return 0;  // on one processor the check after the pass costs no more
    // The comparison below keeps the unsigned subtraction from wrapping: up to busy processors
    // give 1 thread, busy + 2 give 2, busy + 5 are capped at 3.
    const size_t busy = RecordCheckHelpers::kMaxThreads - 1 + kOtherThreads;
    return std::clamp<size_t>(processors > busy ? processors - busy : 1, 1, kMaxThreads);
}

bool WellFormedAhead::Start(size_t threads) noexcept {
    try {
        threads_.reserve(threads);
        for (size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (...) {
        // Fewer threads, or none: what they do not prove is checked later.
    }
    return !threads_.empty();
}

void WellFormedAhead::Add(const std::string* text) noexcept {
    bool wake = false;
    try {
        MutexLock lock(mutex_);
        if (stopping_ || threads_.empty())
            return;
        texts_.push_back(text);
        // With none taken, the 16th and 32nd waiting texts wake a thread, the 17th to 31st do not.
        wake = (texts_.size() - next_) % kBatch == 0;  // each batch wakes a thread
    } catch (...) {
        return;  // not proved here
    }
    if (wake)
        added_.notify_one();
}

void WellFormedAhead::Work() noexcept {
    try {
        ErrorCollector own;  // IsWellFormed records nothing; Initialize might
        WellFormedReader reader(own);
        const bool started = reader.Initialize();
        std::array<const std::string*, kBatch> batch{};
        std::array<bool, kBatch> good{};
        while (started) {
            size_t taken = 0;
            {
                MutexLock lock(mutex_);
                // Tested again after each wake, since another thread may have taken the batch.
                while (!stopping_ && texts_.size() - next_ < kBatch)
                    lock.Wait(added_);
                if (stopping_)
                    break;
                taken = kBatch;
                // Copied out because a later push_back may move the vector's storage; advancing
                // next_ under the same lock keeps two threads off one text.
                std::copy_n(texts_.begin() + static_cast<std::ptrdiff_t>(next_), taken,
                            batch.begin());
                next_ += taken;
            }
            for (size_t i = 0; i < taken; ++i)
                good[i] = reader.IsWellFormed(*batch[i], kSystemId);
            MutexLock lock(mutex_);
            for (size_t i = 0; i < taken; ++i)
                if (good[i])
                    proved_.insert(batch[i]);
        }
        reader.Terminate();
    } catch (...) {
        // This thread ends; what it did not prove is checked later.
    }
}

void WellFormedAhead::StopThreads() noexcept {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    added_.notify_all();
    // Joined without mutex_, which a worker still needs to store its last verdicts.
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

std::unordered_set<const std::string*> WellFormedAhead::Finish() noexcept {
    StopThreads();
    MutexLock lock(mutex_);
    texts_.clear();
    std::unordered_set<const std::string*> proved;
    proved.swap(proved_);
    return proved;
}

void WellFormedAhead::Stop() noexcept {
    StopThreads();
    MutexLock lock(mutex_);
    texts_.clear();
    proved_.clear();
}

}  // namespace tovrel
