// A run context for the tests below the component: the test owns the cancel
// flag, and every progress report is counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "common/RunContext.h"

namespace tovrel::test {

struct ProgressCount {
    int calls = 0;
    uint32_t last = 0;
    uint32_t max = 0;
    std::function<void(uint32_t)> onProgress;  // called after each report is counted
};

class TestRun : public RunContext {
public:
    // Either may be null: no progress is counted, the run is never cancelled.
    explicit TestRun(ProgressCount* progress = nullptr, const std::atomic<bool>* cancel = nullptr)
        : progress_(progress), cancel_(cancel) {}

    bool IsCancelled() const override { return cancel_ != nullptr && cancel_->load(); }
    void ReportProgress(uint32_t progress, uint32_t progressMax) const override {
        if (progress_ == nullptr)
            return;
        ++progress_->calls;
        progress_->last = progress;
        progress_->max = progressMax;
        if (progress_->onProgress)
            progress_->onProgress(progress);
    }

private:
    ProgressCount* progress_;
    const std::atomic<bool>* cancel_;
};

}  // namespace tovrel::test
