// The class factory of CDCCsvConvXML: one object per process, made on the
// first request and alive until the process ends (its references do not
// keep the module loaded; server locks do).
#pragma once

#include <tovrel/platform/ComTypes.h>

namespace tovrel {

class ClassFactory final : public IClassFactory {
public:
    // The process's factory.
    static ClassFactory& Instance();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // A new object (aggregated when pUnkOuter is given); E_OUTOFMEMORY when
    // it cannot be allocated.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
    ClassFactory() = default;
};

}  // namespace tovrel
