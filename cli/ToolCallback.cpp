/*
 * Carries what the worker thread reports over to the main thread. The binding methods store the
 * record count and the final HRESULT under mutex_, and OnStopBinding wakes WaitForStop through
 * stopped_. RequestCancel takes the same lock, so a cancel and the end of the run are seen in one
 * order. DrawProgress and ClearProgress touch the bar's fields without locking, so their callers
 * hold mutex_.
 */
#include "ToolCallback.h"

#include <cstdio>
#include <string>

namespace tovrel::cli {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

HRESULT STDMETHODCALLTYPE ToolCallback::QueryInterface(REFIID riid, void** ppvObject) {
    return QueryOneInterface(static_cast<IBindStatusCallback*>(this), IID_IBindStatusCallback, riid,
                             ppvObject);
}

HRESULT STDMETHODCALLTYPE ToolCallback::OnStartBinding(DWORD /*dwReserved*/, IBinding* /*pib*/) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ToolCallback::OnProgress(ULONG ulProgress, ULONG ulProgressMax,
                                                   ULONG /*ulStatusCode*/,
                                                   LPCWSTR /*szStatusText*/) {
    std::lock_guard lock(mutex_);
    recordCount_ = ulProgressMax;
    if (progressBar_)
        DrawProgress(ulProgress, ulProgressMax);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ToolCallback::OnStopBinding(HRESULT hresult, LPCWSTR /*szError*/) {
    std::lock_guard lock(mutex_);
    if (barShown_)
        ClearProgress();
    stopResult_ = hresult;
    stop_ = true;
    stopped_.notify_all();
    return S_OK;
}

HRESULT ToolCallback::WaitForStop() {
    std::unique_lock lock(mutex_);
    // The predicate covers a run that stopped before this call, and wakeups without a stop.
    stopped_.wait(lock, [this] { return stop_; });
    return stopResult_;
}

bool ToolCallback::RequestCancel(CDICsvConvXML* object) {
    std::lock_guard lock(mutex_);
    // The lock stays held through SetCancel, so OnStopBinding cannot record the end between this
    // test and the call; a null object counts as nothing to cancel.
    if (stop_ || object == nullptr)
        return false;
    object->SetCancel();
    cancelRequested_ = true;
    return true;
}

bool ToolCallback::CancelRequested() const {
    std::lock_guard lock(mutex_);
    return cancelRequested_;
}

ULONG ToolCallback::RecordCount() const {
    std::lock_guard lock(mutex_);
    return recordCount_;
}

// Redraws only when the percentage changes: 10000 records must not mean
// 10000 writes to the terminal.
void ToolCallback::DrawProgress(ULONG progress, ULONG max) {
    if (max == 0)
        return;
    // Widened before multiplying: 50000000 * 100 would not fit a 32-bit ULONG.
    const int percent = static_cast<int>(static_cast<unsigned long long>(progress) * 100 / max);
    if (percent == drawnPercent_ && progress != max)
        return;
    drawnPercent_ = percent;
    // At 37 percent this gives 14 marks and 26 dots.
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %3d%% %lu/%lu", bar.c_str(), percent,
                 static_cast<unsigned long>(progress), static_cast<unsigned long>(max));
    std::fflush(stderr);
    barShown_ = true;
}

void ToolCallback::ClearProgress() {
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

}  // namespace tovrel::cli
