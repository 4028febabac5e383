/*
 * Implements identity, lifetime and aggregation for an object with several interfaces. Calls to
 * IUnknown on its outward interfaces go to the controlling unknown; without an outer object that
 * is the inner unknown, which keeps the count and finds interfaces through OwnInterface. Create
 * depends on this path to hand out the first reference, and the safety methods use it to check
 * that an interface exists.
 */
#include "component/com/ComObject.h"

#include <new>

#include "component/com/ModuleState.h"

namespace tovrel {

namespace {

// The options of IObjectSafety (INTERFACESAFE_FOR_UNTRUSTED_CALLER and
// INTERFACESAFE_FOR_UNTRUSTED_DATA); the object supports neither.
constexpr DWORD kKnownSafetyOptions =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
constexpr DWORD kSupportedSafetyOptions = 0;

}  // namespace

HRESULT ComObject::Create(IUnknown* outer, REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // An outer object needs the inner unknown to control this object's lifetime; any other
    // interface would send its IUnknown calls straight back to the outer.
    if (outer != nullptr && !IsEqualIID(riid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    ComObject* object = new (std::nothrow) ComObject(outer);
    if (object == nullptr)
        return E_OUTOFMEMORY;
    // The inner count goes 1 -> (the interface handed out) -> back down, so
    // that a failed QueryInterface deletes the object.
    object->inner_.AddRef();
    // The count starts at 0. On success it goes 0, 1, 2 and back to 1, the caller's reference; on
    // failure it goes 0, 1, 0, so object must not be used after the Release below.
    const HRESULT hr = object->inner_.QueryInterface(riid, ppv);
    object->inner_.Release();
    return hr;
}

// The outer unknown is stored without AddRef: the outer holds a reference to this object, and one
// in return would form a cycle that keeps both alive.
ComObject::ComObject(IUnknown* outer) : inner_(*this), controlling_(outer ? outer : &inner_) {
    ModuleState::ObjectCreated();
}

ComObject::~ComObject() {
    ModuleState::ObjectDestroyed();
}

// ---- the inner unknown ----

HRESULT STDMETHODCALLTYPE ComObject::InnerUnknown::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr)
        return E_POINTER;
    // IUnknown is answered with the inner unknown itself, so its pointer stays the same for
    // identity checks. Other interfaces arrive from OwnInterface already counted and get no second
    // AddRef here.
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppvObject = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = owner_.OwnInterface(riid);
    return *ppvObject != nullptr ? S_OK : E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ComObject::InnerUnknown::AddRef() {
    return ++count_;
}

ULONG STDMETHODCALLTYPE ComObject::InnerUnknown::Release() {
    // The result is kept in a local because deleting the owner also destroys this inner unknown
    // and its count_.
    const ULONG count = --count_;
    if (count == 0)
        delete &owner_;
    return count;
}

void* ComObject::OwnInterface(REFIID riid) {
    void* found = nullptr;
    // The casts matter: each base has its own address within the object, and the void* result
    // loses the type that would adjust it.
    if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_CDICsvConvXML))
        found = static_cast<CDICsvConvXML*>(this);
    else if (IsEqualIID(riid, IID_ISupportErrorInfo))
        found = static_cast<ISupportErrorInfo*>(this);
    else if (IsEqualIID(riid, IID_IObjectSafety))
        found = static_cast<IObjectSafety*>(this);
    if (found != nullptr)
        AddRef();  // through the controlling unknown, as COM requires
    return found;
}

bool ComObject::HasInterface(REFIID riid) {
    // The inner unknown is asked, not the controlling one, so an outer object's interfaces do not
    // count as this object's. The reference gained is given back at once.
    IUnknown* found = nullptr;
    if (FAILED(inner_.QueryInterface(riid, reinterpret_cast<void**>(&found))) || found == nullptr)
        return false;
    found->Release();
    return true;
}

// ---- the delegating unknown of every interface ----

HRESULT STDMETHODCALLTYPE ComObject::QueryInterface(REFIID riid, void** ppvObject) {
    return controlling_->QueryInterface(riid, ppvObject);
}

ULONG STDMETHODCALLTYPE ComObject::AddRef() {
    return controlling_->AddRef();
}

ULONG STDMETHODCALLTYPE ComObject::Release() {
    return controlling_->Release();
}

// ---- ISupportErrorInfo ----

HRESULT STDMETHODCALLTYPE ComObject::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IID_CDICsvConvXML) ? S_OK : S_FALSE;
}

// ---- IObjectSafety ----

HRESULT STDMETHODCALLTYPE ComObject::GetInterfaceSafetyOptions(REFIID riid,
                                                               DWORD* pdwSupportedOptions,
                                                               DWORD* pdwEnabledOptions) {
    try {
        if (pdwSupportedOptions == nullptr || pdwEnabledOptions == nullptr)
            return E_POINTER;
        *pdwSupportedOptions = 0;
        *pdwEnabledOptions = 0;
        if (!HasInterface(riid))
            return E_NOINTERFACE;
        *pdwSupportedOptions = kSupportedSafetyOptions;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE ComObject::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                               DWORD dwEnabledOptions) {
    try {
        if (!HasInterface(riid))
            return E_NOINTERFACE;
        // With mask 1 and enabled 1 the second test leaves 1 and fails; with mask 1 and enabled 0
        // or 2 it leaves 0 and succeeds, since bits outside the mask are ignored. A mask of 4
        // already fails here.
        if ((dwOptionSetMask & ~kKnownSafetyOptions) != 0)
            return E_FAIL;
        // Enabling an option that is not supported is refused; clearing
        // options leaves them cleared, as they always are.
        if ((dwOptionSetMask & dwEnabledOptions & ~kSupportedSafetyOptions) != 0)
            return E_FAIL;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace tovrel
