// The shared shell of the automation class and of the objects it hands
// out: a reference count, QueryInterface for IUnknown, IDispatch and the
// object's one interface, IDispatch from the module's type library, and the
// module's object count (a live object keeps the module loaded).
// CountedObject is the count alone, for the other objects of this folder.
#pragma once

#include <tovrel/platform/DispatchImpl.h>
#include <tovrel/platform/UnknownImpl.h>
#include "component/com/ModuleState.h"

namespace tovrel {

// A reference count (starting at 1, the creator's) whose last Release
// deletes the object, which counts as one of the module's live objects.
template <class Interface>
class CountedObject : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return count_.AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = count_.ReleaseImpl();
        if (count == 0)
            delete this;
        return count;
    }

    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

protected:
    CountedObject() { ModuleState::ObjectCreated(); }
    virtual ~CountedObject() { ModuleState::ObjectDestroyed(); }

private:
    UnknownImpl count_;
};

template <class Interface, const IID& kIid>
class AutomationObject : public CountedObject<DispatchImpl<Interface, kIid>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, kIid)) {
            *ppvObject = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }

protected:
    AutomationObject() = default;
};

}  // namespace tovrel
