// The creatable COM object of class CDCCsvConvXML: the component object
// (Converter, which also answers IDispatch from the type library) with
// what COM asks of an in-process object besides: identity and aggregation,
// ISupportErrorInfo and IObjectSafety.
//
// Aggregation: every interface's IUnknown calls go to the controlling
// unknown, which is the outer object's when the object was created with
// one, else the object's own inner unknown. The inner unknown holds the
// reference count and deletes the object.
#pragma once

#include <objsafe.h>

#include <atomic>

#include <tovrel/component/Converter.h>

namespace tovrel {

class ComObject final : public Converter, public ISupportErrorInfo, public IObjectSafety {
public:
    // Creates an object and hands out its interface riid. With an outer
    // unknown only IID_IUnknown may be asked for (CLASS_E_NOAGGREGATION
    // otherwise); the inner unknown is then handed out. E_OUTOFMEMORY when
    // the object cannot be allocated. *ppv is null after any failure.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    // IUnknown, delegating to the controlling unknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ISupportErrorInfo: S_OK for CDICsvConvXML, S_FALSE for any other.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // IObjectSafety. The object reads and writes whatever files its caller
    // names, so it never claims to be safe for untrusted callers or data:
    // no option is supported and none can be enabled; clearing options
    // succeeds.
    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                        DWORD* pdwEnabledOptions) override;
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                        DWORD dwEnabledOptions) override;

private:
    // The non-delegating unknown: the object's identity and its count.
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(ComObject& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        ComObject& owner_;
        std::atomic<ULONG> count_{0};
    };

    explicit ComObject(IUnknown* outer);
    ~ComObject() override;

    // The interface riid of this object itself (AddRef'ed), or null.
    void* OwnInterface(REFIID riid);
    bool HasInterface(REFIID riid);

    InnerUnknown inner_;
    IUnknown* const controlling_;  // the outer unknown or &inner_; not owned
};

}  // namespace tovrel
