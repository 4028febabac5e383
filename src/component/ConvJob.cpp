#include "component/ConvJob.h"

namespace tovrel {

ConvJob::ConvJob(IUnknown* object, IBindStatusCallback* callback,
                 const std::atomic<bool>* cancelFlag)
    : object_(object), callback_(callback), cancelFlag_(cancelFlag) {
    VariantInit(&csvData);
    if (object_)
        object_->AddRef();
    if (callback_)
        callback_->AddRef();
}

ConvJob::~ConvJob() {
    // A job destroyed before its worker let go of the thread must not end
    // the process.
    if (thread.joinable())
        thread.detach();
    VariantClear(&csvData);
    if (callback_)
        callback_->Release();
    if (object_)
        object_->Release();
}

void ConvJob::ReportProgress(uint32_t progress, uint32_t progressMax) const {
    if (callback_)
        callback_->OnProgress(static_cast<ULONG>(progress), static_cast<ULONG>(progressMax), 0,
                              u"");
}

}  // namespace tovrel
