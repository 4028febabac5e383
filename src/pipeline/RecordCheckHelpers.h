// Checks the records of a pass ahead of the run's thread, on helper threads
// that each hold a validation tree, a record reader and a collector of
// their own. Records are handed out in blocks, in record order, to
// whichever thread asks first, the run's thread included; the run's thread
// takes every record's outcome in record order, so that what it merges into
// the run's collector, and when, is what checking the records one after
// the other on that thread gives. Helpers keep at most a few blocks ahead
// of it, and stop early once it stops them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/RecordedError.h"
#include "platform/Mutex.h"

namespace tovrel {

class CsvRecordSet;
class FormDefinition;
class ReportNode;

class RecordCheckHelpers {
public:
    // How a pass shares out the checks of its records.
    struct Sharing {
        // Files with fewer records are checked on the run's thread alone:
        // below this, making another tree costs more than it saves.
        int32_t minRecords;
        // Threads that check at most, the run's thread included; 0 for the
        // processors the process may use, up to kMaxThreads, and no more
        // than the processors that the passes running beside it (their own
        // threads and helpers) leave (a number given here is taken
        // whatever the machine and the other passes).
        size_t maxThreads;
        // Records handed out at a time: the most a stop or a cancellation
        // leaves checked in vain per thread, and the most progress lags.
        int32_t blockRecords;
        // False: the run's thread checks no block itself while a helper
        // lives (tests, to be sure the helpers check every record).
        bool runThreadChecks = true;
    };
    // Threads of one pass at most, the run's thread included. Each helper
    // adds its tree and its heap, about 1.5 MB; six keep a check of the
    // largest file within 55 MB, and more gain little once the checks are
    // shared six ways.
    static constexpr size_t kMaxThreads = 6;
    static Sharing DefaultSharing();
    // The sharing of the passes that start from now on, process-wide (for
    // tests, which make small files take the shared path); any thread may
    // call them.
    static Sharing CurrentSharing();
    static void SetSharing(const Sharing& sharing);

    // Helpers for a pass over the records of recordSet with the validation
    // trees that definition builds; null when the pass checks on the run's
    // thread alone (too few records, one processor, no tree to build, no
    // thread to be had). Both must outlive the helpers and stay unchanged
    // while they live. Never throws.
    static std::unique_ptr<RecordCheckHelpers> Start(const FormDefinition& definition,
                                                     const CsvRecordSet& recordSet);

    RecordCheckHelpers(const FormDefinition& definition, const CsvRecordSet& recordSet,
                       const Sharing& sharing, size_t window);
    // Stops the helpers and waits for them.
    ~RecordCheckHelpers();
    RecordCheckHelpers(const RecordCheckHelpers&) = delete;
    RecordCheckHelpers& operator=(const RecordCheckHelpers&) = delete;

    // On the run's thread, for the records 0, 1, 2 ... in order (a pass that
    // stops early stops asking). True when a helper has checked the record:
    // its errors have been merged into errors, as its checks would have
    // recorded them there (the unexpected error replacing all before), and
    // result is its checks' result. False when the caller checks the record
    // itself. Throws std::bad_alloc when the errors cannot be merged.
    [[nodiscard]] bool TakeChecked(int32_t record, ErrorCollector& errors, MessageNo& result);

private:
    // The outcome of one block's records, kept in the block's slot of the
    // window until the run's thread has taken the block.
    struct BlockOutcome {
        int32_t checked = 0;                // records of the block with their outcome
        std::vector<MessageNo> results;     // each record's result
        std::vector<size_t> ends;           // each record's end in errors
        std::vector<RecordedError> errors;  // every record's errors, in order
        void Clear();
    };

    // The thread count (run's thread included) for the sharing and the
    // processors the process may use.
    static size_t ThreadCount(const Sharing& sharing, int32_t blocks);
    // Of wanted helpers, those that may start now (counted as started
    // until each ends).
    static size_t ReserveHelpers(const Sharing& sharing, size_t wanted);
    void AddHelper();
    // A helper's life: its own tree, reader and collector, then blocks until
    // there are none left or it is stopped. A failure ends the helper
    // alone; the blocks it did not check are checked by the others.
    void Help() noexcept;
    // The next block for a helper, when there is room ahead of the run's
    // thread; -1 when it is to end.
    int32_t Claim() TOVREL_EXCLUDES(mutex_);
    // Checks the records of block into outcome, until one fails with the
    // unexpected error (true: no later block is needed) or the helpers are
    // stopped. Throws std::bad_alloc, the records before keeping their
    // outcome.
    bool CheckBlock(ReportNode& tree, const CsvRecordSet& reader, ErrorCollector& own,
                    int32_t block, BlockOutcome& outcome);
    void Finish(int32_t block, bool failed) TOVREL_EXCLUDES(mutex_);
    // The run's thread moves to a block (the one after the last): takes it
    // itself when no helper has, else waits for its outcome.
    void EnterBlock(int32_t block) TOVREL_EXCLUDES(mutex_);
    void HelperEnded() TOVREL_EXCLUDES(mutex_);
    void Stop() TOVREL_EXCLUDES(mutex_);
    BlockOutcome& SlotOf(int32_t block) {
        return slots_[static_cast<size_t>(block) % slots_.size()];
    }

    const FormDefinition& definition_;
    const CsvRecordSet& recordSet_;
    const int32_t blockRecords_;
    const int32_t blockCount_;
    const bool runThreadChecks_;

    Mutex mutex_;
    std::condition_variable blockDone_;  // a helper finished a block
    std::condition_variable moved_;      // the run's thread left a block, or the helpers stop
    int32_t nextBlock_ TOVREL_GUARDED_BY(mutex_) = 0;  // the first block nobody has taken
    // The block the run's thread is at: blocks from it on, up to the
    // window's size, may be taken ahead.
    int32_t runBlock_ TOVREL_GUARDED_BY(mutex_) = 0;
    // No block from this one on is handed out: one before it failed.
    int32_t endBlock_ TOVREL_GUARDED_BY(mutex_);
    bool stopped_ TOVREL_GUARDED_BY(mutex_) = false;
    // Helpers started and not yet ended (a helper without a tree ends at
    // once).
    size_t liveHelpers_ TOVREL_GUARDED_BY(mutex_) = 0;
    // Blocks in the window that a helper has finished, by slot.
    std::vector<char> done_ TOVREL_GUARDED_BY(mutex_);
    // Read by the helpers between records; set with stopped_.
    std::atomic<bool> stopping_{false};
    // One slot per block of the window. A slot belongs to the helper that
    // took its block until the helper marks it done, then to the run's
    // thread until it leaves the block (the mutex orders the two).
    std::vector<BlockOutcome> slots_;

    // The run's thread's own place: its block and whether a helper checked it.
    int32_t current_ = -1;
    bool helped_ = false;
    // Counted among the passes with helpers (Start) until destroyed.
    bool countsAsPass_ = false;

    // Last: the threads end before the state they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace tovrel
