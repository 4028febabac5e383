/*
 * Records the calls a run makes on its callback and lets a test thread wait for them.
 * OnStartBinding and OnStopBinding record an event, set a flag under mutex_ and wake the waiters
 * through changed_; the Wait methods sleep on the same condition until their flag is set or the
 * timeout passes. HoldStart must come before the run, as it only stops a start that has not yet
 * passed its wait.
 */
#include "TestCallback.h"

namespace tovrel::test {

HRESULT TestCallback::QueryInterface(REFIID riid, void** ppvObject) {
    return QueryOneInterface(static_cast<IBindStatusCallback*>(this), IID_IBindStatusCallback, riid,
                             ppvObject);
}

ULONG TestCallback::Release() {
    // Kept in a local, since count_ is gone once the object deletes itself.
    const ULONG count = count_.ReleaseImpl();
    if (count == 0)
        delete this;
    return count;
}

HRESULT TestCallback::OnStartBinding(DWORD dwReserved, IBinding* pib) {
    std::unique_lock lock(mutex_);
    events_.push_back({CallbackEvent::kStart, dwReserved, 0, pib == nullptr, S_OK, {}});
    started_ = true;
    changed_.notify_all();
    // The wait gives up mutex_, so ReleaseStart can get in while the start is held.
    changed_.wait(lock, [this] { return !hold_; });
    return S_OK;
}

HRESULT TestCallback::OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                 LPCWSTR szStatusText) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({CallbackEvent::kProgress, ulProgress, ulProgressMax,
                           szStatusText == nullptr, static_cast<HRESULT>(ulStatusCode),
                           szStatusText ? std::u16string(szStatusText) : std::u16string()});
    }
    // Called without the lock, so the test's function may itself read Events or ProgressCalls.
    if (onProgress)
        onProgress(ulProgress, ulProgressMax);
    return S_OK;
}

HRESULT TestCallback::OnStopBinding(HRESULT hresult, LPCWSTR szError) {
    std::lock_guard lock(mutex_);
    // The end is recorded first: recording the event may fail to allocate
    // (in the allocation fault walks), the end must not be lost with it.
    stopResult_ = hresult;
    stopped_ = true;
    // The woken thread needs mutex_, held here until return, so it also finds the stop event
    // unless recording it throws.
    changed_.notify_all();
    events_.push_back({CallbackEvent::kStop, 0, 0, szError == nullptr, hresult,
                       szError ? std::u16string(szError) : std::u16string()});
    return S_OK;
}

void TestCallback::HoldStart() {
    std::lock_guard lock(mutex_);
    hold_ = true;
}

void TestCallback::ReleaseStart() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
}

bool TestCallback::WaitForStart(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return started_; });
}

bool TestCallback::WaitForStop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return stopped_; });
}

HRESULT TestCallback::StopResult() const {
    std::lock_guard lock(mutex_);
    return stopResult_;
}

std::vector<CallbackEvent> TestCallback::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

ULONG TestCallback::ProgressCalls() const {
    std::lock_guard lock(mutex_);
    ULONG n = 0;
    for (const CallbackEvent& e : events_)
        if (e.kind == CallbackEvent::kProgress)
            ++n;
    return n;
}

}  // namespace tovrel::test
