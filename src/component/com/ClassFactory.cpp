/*
 * Hands out one static factory per creatable class; the two differ only in the Create function
 * they store. CreateInstance forwards to that function, which does the allocation and the
 * interface lookup. The factories hold no count of their own, so only LockServer changes the
 * module's state here.
 */
#include "component/com/ClassFactory.h"

#include "component/com/AutomationConverter.h"
#include "component/com/ComObject.h"
#include "component/com/ModuleState.h"

namespace tovrel {

namespace {

// What AddRef and Release answer: the factory lives as long as the process.
constexpr ULONG kStaticCount = 1;

}  // namespace

ClassFactory& ClassFactory::Instance() {
    static ClassFactory factory(&ComObject::Create);
    return factory;
}

ClassFactory& ClassFactory::AutomationInstance() {
    static ClassFactory factory(&AutomationConverter::Create);
    return factory;
}

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr)
        return E_POINTER;
    // No AddRef is needed on success, because the count is a constant and Release deletes nothing.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppvObject = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ClassFactory::AddRef() {
    return kStaticCount;
}

ULONG STDMETHODCALLTYPE ClassFactory::Release() {
    return kStaticCount;
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                       void** ppvObject) {
    // An exception must not cross the COM boundary, so it becomes E_FAIL with a null out pointer.
    try {
        return create_(pUnkOuter, riid, ppvObject);
    } catch (...) {
        if (ppvObject != nullptr)
            *ppvObject = nullptr;
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL fLock) {
    if (fLock)
        ModuleState::Lock();
    else
        ModuleState::Unlock();
    return S_OK;
}

}  // namespace tovrel
