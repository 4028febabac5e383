#include "pipeline/RecordCheckHelpers.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "csv/CsvRecordSet.h"
#include "definition/FormDefinition.h"
#include "output/ReportNode.h"
#include "platform/Processors.h"

namespace tovrel {

namespace {

// Measured on kind 005 files: a helper needs some 20 ms for its tree (the
// checks of about 500 records) before it checks anything, and the pass
// waits for it at its end; from about 1000 records on the helpers win that
// back on two processors and more.
constexpr int32_t kDefaultMinRecords = 1024;
// About a millisecond of checks per block.
constexpr int32_t kDefaultBlockRecords = 32;
// Blocks a thread may be ahead of the run's thread: enough that a helper
// never waits for the run's thread while it builds a few documents slower
// than usual (about 16 ms of its work a thread), few enough that a stop
// wastes little and the outcomes held stay small.
constexpr size_t kBlocksAheadPerThread = 16;

// Atomics without destructors: any thread may read them at any time.
struct SharingState {
    std::atomic<int32_t> minRecords{kDefaultMinRecords};
    std::atomic<size_t> maxThreads{0};
    std::atomic<int32_t> blockRecords{kDefaultBlockRecords};
    std::atomic<bool> runThreadChecks{true};
    // Helper threads of every pass in the process, and the passes that
    // have helpers: runs side by side share the processors as processes
    // do, each pass its own thread and up to kMaxThreads - 1 helpers, all
    // of them together no more threads than the processors.
    std::atomic<size_t> helpers{0};
    std::atomic<size_t> passes{0};
};

SharingState& State() {
    static SharingState state;
    return state;
}

// The unexpected error as SetUnexpectedError leaves it.
bool IsUnexpectedEntry(const RecordedError& e) {
    return e.row == 0 && e.column == 0 && e.messageNo == HCD6000E;
}

}  // namespace

void RecordCheckHelpers::BlockOutcome::Clear() {
    checked = 0;
    results.clear();
    ends.clear();
    errors.clear();
}

RecordCheckHelpers::Sharing RecordCheckHelpers::DefaultSharing() {
    return Sharing{kDefaultMinRecords, 0, kDefaultBlockRecords, true};
}

RecordCheckHelpers::Sharing RecordCheckHelpers::CurrentSharing() {
    const SharingState& state = State();
    return Sharing{state.minRecords.load(), state.maxThreads.load(), state.blockRecords.load(),
                   state.runThreadChecks.load()};
}

void RecordCheckHelpers::SetSharing(const Sharing& sharing) {
    SharingState& state = State();
    state.minRecords = sharing.minRecords;
    state.maxThreads = sharing.maxThreads;
    state.blockRecords = std::max<int32_t>(1, sharing.blockRecords);
    state.runThreadChecks = sharing.runThreadChecks;
}

size_t RecordCheckHelpers::ThreadCount(const Sharing& sharing, int32_t blocks) {
    // The processors this process may run on, not all of the machine's.
    const size_t threads = sharing.maxThreads != 0 ? sharing.maxThreads
                                                   : std::min(Processors::Available(), kMaxThreads);
    return std::min(threads, static_cast<size_t>(blocks));
}

size_t RecordCheckHelpers::ReserveHelpers(const Sharing& sharing, size_t wanted) {
    std::atomic<size_t>& helpers = State().helpers;
    const size_t before = helpers.fetch_add(wanted);
    if (sharing.maxThreads != 0)
        return wanted;  // as many as asked for
    // Each pass's own thread checks as well: the helpers of all passes
    // together keep to the processors the passes' own threads leave.
    const size_t processors = Processors::Available();
    const size_t passes = State().passes.load();
    const size_t limit = processors > passes ? processors - passes : 0;
    const size_t granted = before < limit ? std::min(wanted, limit - before) : 0;
    helpers -= wanted - granted;
    return granted;
}

// Nothing here is a failure of the run: without helpers the run's thread
// checks every record itself, with the same outcome.
std::unique_ptr<RecordCheckHelpers> RecordCheckHelpers::Start(const FormDefinition& definition,
                                                              const CsvRecordSet& recordSet) {
    const Sharing sharing = CurrentSharing();
    const int32_t records = recordSet.RecordCount();
    if (records < std::max<int32_t>(2, sharing.minRecords) || !definition.KeepsValidationBytes())
        return nullptr;
    const int32_t blocks = (records - 1) / std::max<int32_t>(1, sharing.blockRecords) + 1;
    const size_t threads = ThreadCount(sharing, blocks);
    if (threads < 2)
        return nullptr;
    ++State().passes;  // until the helpers go, or at once without them
    const size_t reserved = ReserveHelpers(sharing, threads - 1);
    std::unique_ptr<RecordCheckHelpers> helpers;
    try {
        if (reserved != 0)
            helpers = std::make_unique<RecordCheckHelpers>(definition, recordSet, sharing,
                                                           (reserved + 1) * kBlocksAheadPerThread);
    } catch (const std::bad_alloc&) {
        helpers.reset();
    }
    if (!helpers) {
        State().helpers -= reserved;
        --State().passes;
        return nullptr;
    }
    helpers->countsAsPass_ = true;
    for (size_t t = 0; t < reserved; ++t)
        helpers->AddHelper();  // each gives its reservation back when it ends
    if (helpers->threads_.empty())
        return nullptr;
    return helpers;
}

RecordCheckHelpers::RecordCheckHelpers(const FormDefinition& definition,
                                       const CsvRecordSet& recordSet, const Sharing& sharing,
                                       size_t window)
    : definition_(definition),
      recordSet_(recordSet),
      blockRecords_(std::max<int32_t>(1, sharing.blockRecords)),
      blockCount_((recordSet.RecordCount() - 1) / blockRecords_ + 1),
      runThreadChecks_(sharing.runThreadChecks),
      endBlock_(blockCount_),
      done_(window, 0),
      slots_(window) {}

RecordCheckHelpers::~RecordCheckHelpers() {
    Stop();
    if (countsAsPass_)
        --State().passes;
}

void RecordCheckHelpers::AddHelper() {
    {
        MutexLock lock(mutex_);
        ++liveHelpers_;
    }
    try {
        threads_.emplace_back([this] {
            Help();
            HelperEnded();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the others, or the run's thread, check.
        HelperEnded();
    }
}

void RecordCheckHelpers::HelperEnded() {
    --State().helpers;
    MutexLock lock(mutex_);
    --liveHelpers_;
    blockDone_.notify_all();  // the run's thread may have to check alone now
}

void RecordCheckHelpers::Stop() {
    MutexLock lock(mutex_);
    stopped_ = true;
    stopping_ = true;
    moved_.notify_all();
}

void RecordCheckHelpers::Help() noexcept {
    try {
        ErrorCollector own;
        const CsvRecordSet reader(own, recordSet_);
        const std::unique_ptr<ReportNode> tree = definition_.BuildValidationTree(&reader, own);
        if (!tree)
            return;
        for (int32_t block = Claim(); block >= 0; block = Claim()) {
            bool failed = false;
            bool broken = false;
            try {
                failed = CheckBlock(*tree, reader, own, block, SlotOf(block));
            } catch (...) {
                broken = true;  // the records before the failure keep their outcome
            }
            Finish(block, failed);
            if (broken)
                return;
        }
    } catch (...) {
        // This helper ends before taking a block; the others check.
    }
}

int32_t RecordCheckHelpers::Claim() {
    MutexLock lock(mutex_);
    for (;;) {
        if (stopped_ || nextBlock_ >= endBlock_)
            return -1;
        if (static_cast<size_t>(nextBlock_ - runBlock_) < slots_.size()) {
            const int32_t block = nextBlock_++;
            done_[static_cast<size_t>(block) % done_.size()] = 0;
            return block;
        }
        lock.Wait(moved_);
    }
}

bool RecordCheckHelpers::CheckBlock(ReportNode& tree, const CsvRecordSet& reader,
                                    ErrorCollector& own, int32_t block, BlockOutcome& outcome) {
    outcome.Clear();
    const int32_t first = block * blockRecords_;
    const int32_t end = std::min(first + blockRecords_, recordSet_.RecordCount());
    outcome.results.reserve(static_cast<size_t>(blockRecords_));
    outcome.ends.reserve(static_cast<size_t>(blockRecords_));
    for (int32_t record = first; record < end && !stopping_.load(); ++record) {
        own.Clear();
        const MessageNo result = tree.CheckRecord(&reader, record);
        const std::vector<RecordedError>& found = own.GetErrorList();
        outcome.errors.insert(outcome.errors.end(), found.begin(), found.end());
        outcome.ends.push_back(outcome.errors.size());
        outcome.results.push_back(result);
        ++outcome.checked;
        // The pass stops at this record: the later ones are not needed.
        if (result == HCD6000E)
            return true;
    }
    return false;
}

void RecordCheckHelpers::Finish(int32_t block, bool failed) {
    MutexLock lock(mutex_);
    done_[static_cast<size_t>(block) % done_.size()] = 1;
    if (failed)
        endBlock_ = std::min(endBlock_, block + 1);
    blockDone_.notify_all();
}

void RecordCheckHelpers::EnterBlock(int32_t block) {
    MutexLock lock(mutex_);
    runBlock_ = block;
    moved_.notify_all();  // the slot of the block left is free again
    for (;;) {
        if (nextBlock_ <= block) {
            if (runThreadChecks_ || liveHelpers_ == 0) {
                nextBlock_ = block + 1;
                helped_ = false;
                return;
            }
        } else if (done_[static_cast<size_t>(block) % done_.size()] != 0) {
            helped_ = true;
            return;
        }
        lock.Wait(blockDone_);
    }
}

bool RecordCheckHelpers::TakeChecked(int32_t record, ErrorCollector& errors, MessageNo& result) {
    const int32_t block = record / blockRecords_;
    if (block != current_) {
        EnterBlock(block);
        current_ = block;
    }
    if (!helped_)
        return false;
    const BlockOutcome& outcome = SlotOf(block);
    const auto at = static_cast<size_t>(record - block * blockRecords_);
    if (at >= static_cast<size_t>(outcome.checked))
        return false;
    auto begin =
        outcome.errors.begin() + static_cast<std::ptrdiff_t>(at == 0 ? 0 : outcome.ends[at - 1]);
    const auto end = outcome.errors.begin() + static_cast<std::ptrdiff_t>(outcome.ends[at]);
    // The unexpected error replaced everything the record's checks had
    // recorded before it; in the run's collector it replaces all as well.
    const auto unexpected = std::find_if(std::make_reverse_iterator(end),
                                         std::make_reverse_iterator(begin), IsUnexpectedEntry);
    if (unexpected != std::make_reverse_iterator(begin)) {
        errors.SetUnexpectedError();
        begin = unexpected.base();
    }
    for (auto e = begin; e != end; ++e)
        errors.AddError(e->messageNo, e->row, e->column);
    result = outcome.results[at];
    return true;
}

}  // namespace tovrel
