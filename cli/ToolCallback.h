// The tool's progress sink: waits for the end of a run, draws a progress bar
// on a terminal, and turns a cancel request into SetCancel while the run is
// still going.
//
// The component calls it on the run's worker thread while the tool's main
// thread waits in it; its state is guarded by its own lock.
#pragma once

#include <condition_variable>
#include <mutex>

#include <tovrel/component/CDICsvConvXML.h>
#include <tovrel/platform/UnknownImpl.h>
#ifdef _WIN32
#include <tovrel/platform/win/BindStatusCallbackBase.h>
#endif

namespace tovrel::cli {

#ifdef _WIN32
// The sink calls the component never makes.
using SinkBase = BindStatusCallbackBase;
#else
using SinkBase = IBindStatusCallback;
#endif

class ToolCallback final : public SinkBase {
public:
    // progressBar: draw the progress on standard error.
    explicit ToolCallback(bool progressBar) : progressBar_(progressBar) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refCount_.AddRefImpl(); }
    // The tool owns the callback on its stack and outlives every worker;
    // the count only pairs the component's AddRef and Release.
    ULONG STDMETHODCALLTYPE Release() override { return refCount_.ReleaseImpl(); }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD dwReserved, IBinding* pib) override;
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                                         LPCWSTR szStatusText) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hresult, LPCWSTR szError) override;

    // Blocks until OnStopBinding and returns its HRESULT.
    HRESULT WaitForStop();
    // Calls SetCancel on the object unless the run has already ended.
    // Returns true when the cancel request reached a running operation.
    bool RequestCancel(CDICsvConvXML* object);
    bool CancelRequested() const;
    // The number of records the run reported progress for (0 when none).
    ULONG RecordCount() const;

private:
    void DrawProgress(ULONG progress, ULONG max);
    void ClearProgress();

    UnknownImpl refCount_;
    const bool progressBar_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    bool cancelRequested_ = false;
    HRESULT stopResult_ = S_OK;
    ULONG recordCount_ = 0;
    int drawnPercent_ = -1;
    bool barShown_ = false;
};

}  // namespace tovrel::cli
