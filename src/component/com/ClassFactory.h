// The class factories of the module, one per creatable class (CDCCsvConvXML
// and the automation class Converter): each one object per process, made on
// the first request and alive until the process ends (its references do
// not keep the module loaded; server locks do).
#pragma once

#include <tovrel/platform/ComTypes.h>

namespace tovrel {

class ClassFactory final : public IClassFactory {
public:
    // The process's factory of CDCCsvConvXML.
    static ClassFactory& Instance();
    // The process's factory of the automation class.
    static ClassFactory& AutomationInstance();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // A new object (aggregated when pUnkOuter is given, where the class
    // allows it); E_OUTOFMEMORY when it cannot be allocated.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
    // Creates one object of the factory's class, as ComObject::Create does.
    using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);
    explicit ClassFactory(CreateFunction create) : create_(create) {}
    CreateFunction create_;
};

}  // namespace tovrel
