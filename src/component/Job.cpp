#include "component/Job.h"

namespace tovrel {

Job::Job(IUnknown* object, IBindStatusCallback* callback, const std::atomic<bool>* cancelFlag)
    : object_(ComRef<IUnknown>::Share(object)),
      callback_(ComRef<IBindStatusCallback>::Share(callback)),
      cancelFlag_(cancelFlag) {
    VariantInit(&csvData);
}

Job::~Job() {
    // A job destroyed before its worker let go of the thread must not end
    // the process.
    if (thread.joinable())
        thread.detach();
    VariantClear(&csvData);
}

void Job::ReportProgress(uint32_t progress, uint32_t progressMax) const {
    if (callback_)
        callback_->OnProgress(static_cast<ULONG>(progress), static_cast<ULONG>(progressMax), 0,
                              OLESTR(""));
}

}  // namespace tovrel
