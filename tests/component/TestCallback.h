// A progress sink for the component tests: records every call, lets a test
// wait for OnStopBinding, hold OnStartBinding, or act on OnProgress.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <tovrel/platform/BindStatusCallback.h>
#include <tovrel/platform/ComRef.h>
#include <tovrel/platform/UnknownImpl.h>

namespace tovrel::test {

struct CallbackEvent {
    enum Kind { kStart, kProgress, kStop } kind;
    ULONG first = 0;           // reserved / progress
    ULONG second = 0;          // progress max
    bool nullPointer = false;  // binding (start) or status text (progress, stop)
    HRESULT hresult = S_OK;
    std::u16string text;
};

class TestCallback final : public IBindStatusCallback {
public:
    static ComRef<TestCallback> Create() { return ComRef<TestCallback>(new TestCallback()); }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return count_.AddRefImpl(); }
    ULONG Release() override;

    HRESULT OnStartBinding(DWORD dwReserved, IBinding* pib) override;
    HRESULT OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                       LPCWSTR szStatusText) override;
    HRESULT OnStopBinding(HRESULT hresult, LPCWSTR szError) override;

    // OnStartBinding waits until ReleaseStart (set before the run starts).
    void HoldStart();
    void ReleaseStart();
    bool WaitForStart(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Called on the worker thread from OnProgress.
    std::function<void(ULONG progress, ULONG max)> onProgress;

    bool WaitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    HRESULT StopResult() const;
    std::vector<CallbackEvent> Events() const;
    ULONG ProgressCalls() const;

private:
    // Room for the events of a short run, so that recording them does not
    // allocate (the allocation fault walks count every allocation).
    TestCallback() { events_.reserve(64); }
    ~TestCallback() override = default;

    UnknownImpl count_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CallbackEvent> events_;
    bool hold_ = false;
    bool started_ = false;
    bool stopped_ = false;
    HRESULT stopResult_ = S_OK;
};

}  // namespace tovrel::test
