// The shared shell of the automation class and of the objects it hands
// out: a reference count, QueryInterface for IUnknown, IDispatch and the
// object's one interface, IDispatch from the module's type library, and the
// module's object count (a live object keeps the module loaded).
#pragma once

#include <tovrel/platform/DispatchImpl.h>
#include <tovrel/platform/UnknownImpl.h>
#include "component/com/ModuleState.h"

namespace tovrel {

template <class Interface, const IID& kIid>
class AutomationObject : public DispatchImpl<Interface, kIid> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, kIid)) {
            *ppvObject = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return count_.AddRefImpl(); }
    // The last Release deletes the object.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = count_.ReleaseImpl();
        if (count == 0)
            delete this;
        return count;
    }

    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

protected:
    // The count starts at 1: the creator's reference.
    AutomationObject() { ModuleState::ObjectCreated(); }
    virtual ~AutomationObject() { ModuleState::ObjectDestroyed(); }

private:
    UnknownImpl count_;
};

}  // namespace tovrel
