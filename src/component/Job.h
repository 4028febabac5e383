// The job record of one long operation: copies of the caller's arguments,
// references to the component object and the callback, and the way into
// the component's cancel flag. The layers below see it as their run context
// (cancellation and progress).
//
// Filled on the caller's thread, then owned and used by the worker thread;
// IsCancelled and EndCancellation may be called from any thread. The
// cancel flag is the component object's, which the job's own reference
// keeps alive as long as the job.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <tovrel/platform/BindStatusCallback.h>
#include <tovrel/platform/ComRef.h>
#include <tovrel/platform/Variant.h>
#include "common/RunContext.h"
#include "pipeline/RunOperation.h"

namespace tovrel {

class Job : public RunContext {
public:
    // Takes a reference on object and callback (either may be null) and
    // releases them when the job is destroyed.
    Job(IUnknown* object, IBindStatusCallback* callback, const std::atomic<bool>* cancelFlag);
    ~Job() override;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool IsCancelled() const override {
        return !ended_.load() && cancelFlag_ != nullptr && cancelFlag_->load();
    }
    bool EndCancellation() const override {
        if (IsCancelled())
            return false;
        ended_.store(true);
        return true;
    }
    // OnProgress(progress, max, 0, "") on the callback, if there is one.
    void ReportProgress(uint32_t progress, uint32_t progressMax) const override;
    IBindStatusCallback* Callback() const { return callback_.get(); }
    IUnknown* Object() const { return object_.get(); }

    // Argument copies (a null BSTR is the empty text); the run's body
    // makes arguments.csvData of csvData.
    RunOperation::Arguments arguments;
    // The job's own copy of the caller's CSV data; cleared once the run has
    // its text, and by the destructor.
    VARIANT csvData;
    // The caller's text was over the size limit and was not copied
    // (csvData stays empty): the run fails with the limit's error where it
    // would read the text.
    bool csvDataOverLimit = false;

    // The worker thread, stored before the worker body may run; the worker
    // hands it to WorkerCount when it ends, to be joined there.
    std::thread thread;
    std::thread::id threadId;

private:
    ComRef<IUnknown> object_;
    ComRef<IBindStatusCallback> callback_;  // released before object_
    const std::atomic<bool>* cancelFlag_;
    // Set by EndCancellation: a cancel request after it no longer counts.
    // Read by any thread that asks IsCancelled; written by the worker.
    mutable std::atomic<bool> ended_{false};
};

}  // namespace tovrel
