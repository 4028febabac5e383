// IDispatch for a dual COM interface, answered from the type library that
// the module carries. Windows only: there a dual interface derives from
// IDispatch, and DispatchImpl<I, iid> implements the four IDispatch calls on
// top of I. Elsewhere nothing dispatches by name and DispatchImpl<I, iid> is
// I itself.
#pragma once

#include <tovrel/platform/ComTypes.h>
#include <tovrel/platform/Unknown.h>

#ifdef _WIN32

// The base of a dual interface.
typedef IDispatch DualInterfaceBase;

namespace tovrel {

// The type information of the interface iid from the type library of the
// module that holds this code, loaded once per process and kept (the
// reference is never released: type information is free-threaded and the
// module's type library stays valid while the module is loaded). Null when
// the library cannot be loaded.
ITypeInfo* ModuleTypeInfo(const IID& iid);

template <class Interface, const IID& kIid>
class DispatchImpl : public Interface {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID /*lcid*/,
                                          ITypeInfo** ppTInfo) override {
        if (ppTInfo == nullptr)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0)
            return DISP_E_BADINDEX;
        ITypeInfo* info = ModuleTypeInfo(kIid);
        if (info == nullptr)
            return TYPE_E_CANTLOADLIBRARY;
        info->AddRef();
        *ppTInfo = info;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID /*lcid*/, DISPID* rgDispId) override {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = ModuleTypeInfo(kIid);
        if (info == nullptr)
            return TYPE_E_CANTLOADLIBRARY;
        return DispGetIDsOfNames(info, rgszNames, cNames, rgDispId);
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID /*lcid*/, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = ModuleTypeInfo(kIid);
        if (info == nullptr)
            return TYPE_E_CANTLOADLIBRARY;
        return info->Invoke(static_cast<Interface*>(this), dispIdMember, wFlags, pDispParams,
                            pVarResult, pExcepInfo, puArgErr);
    }
};

}  // namespace tovrel

#else

TOVREL_COM_BEGIN
typedef IUnknown DualInterfaceBase;
TOVREL_COM_END

namespace tovrel {

template <class Interface, const IID& kIid>
using DispatchImpl = Interface;

}  // namespace tovrel

#endif
