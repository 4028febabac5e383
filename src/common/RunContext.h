// What the layers below the component may ask of the run that drives them:
// whether the caller has cancelled it, and where its progress goes. The
// component's job implements it; tests give their own.
#pragma once

#include <cstdint>

namespace tovrel {

class RunContext {
public:
    virtual ~RunContext() = default;

    // True once the caller has asked the run to stop; may change at any time
    // from another thread.
    virtual bool IsCancelled() const = 0;
    // `progress` of `progressMax` steps of the current pass are done.
    virtual void ReportProgress(uint32_t progress, uint32_t progressMax) const = 0;
    // The run's last chance to be cancelled, taken where its outcome becomes
    // final (before output files replace others, at the end of a run):
    // false when it is cancelled already; otherwise it can no longer be
    // cancelled, and IsCancelled() stays false for it from now on. A
    // context without such a point just answers !IsCancelled().
    virtual bool EndCancellation() const { return !IsCancelled(); }

    // The same for a run that may be absent (null: never cancelled, no
    // progress to report).
    static bool IsCancelled(const RunContext* run) { return run != nullptr && run->IsCancelled(); }
    static bool EndCancellation(const RunContext* run) {
        return run == nullptr || run->EndCancellation();
    }
    static void ReportProgress(const RunContext* run, int32_t progress, int32_t progressMax) {
        if (run != nullptr)
            run->ReportProgress(static_cast<uint32_t>(progress),
                                static_cast<uint32_t>(progressMax));
    }
};

}  // namespace tovrel
