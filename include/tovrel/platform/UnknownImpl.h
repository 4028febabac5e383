// Reference counting shared by the COM-shaped objects of this layer:
// the count is atomic because a worker thread holds references too.
#pragma once

#include <atomic>

#include <tovrel/platform/Unknown.h>

namespace tovrel {

class UnknownImpl {
public:
    ULONG AddRefImpl() { return ++count_; }
    // Returns the new count; the caller deletes itself when it reaches 0.
    ULONG ReleaseImpl() { return --count_; }
    ULONG Count() const { return count_.load(); }

private:
    std::atomic<ULONG> count_{1};
};

// QueryInterface of an object that answers IID_IUnknown and one interface
// iid, both with self: E_POINTER for a null out pointer, E_NOINTERFACE (and
// a null *ppvObject) for any other identifier, else S_OK with a reference
// taken for the caller.
template <class Interface>
HRESULT QueryOneInterface(Interface* self, REFIID iid, REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == iid) {
        *ppvObject = self;
        self->AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

}  // namespace tovrel
