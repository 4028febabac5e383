/*
 * Serves the items of a shared, read-only VariantList through IEnumVARIANT. Each enumerator keeps
 * only its own position, while the shared_ptr keeps the list alive for as long as an enumerator
 * uses it.
 */
#include "component/com/VariantEnumerator.h"

#include <new>

namespace tovrel {

VariantList::~VariantList() {
    for (VARIANT& item : items_)
        VariantClear(&item);
}

// push_back copies the VARIANT bit by bit, so for a moment both copies name the same string or
// object. Emptying the caller's copy afterwards prevents a second release.
void VariantList::Adopt(VARIANT& item) {
    try {
        items_.push_back(item);
    } catch (...) {
        VariantClear(&item);
        throw;
    }
    VariantInit(&item);  // the list owns it now
}

VariantEnumerator* VariantEnumerator::Create(std::shared_ptr<const VariantList> list,
                                             size_t position) {
    return new (std::nothrow) VariantEnumerator(std::move(list), position);
}

VariantEnumerator::VariantEnumerator(std::shared_ptr<const VariantList> list, size_t position)
    : list_(std::move(list)), position_(position) {}

HRESULT STDMETHODCALLTYPE VariantEnumerator::QueryInterface(REFIID riid, void** ppvObject) {
    return QueryOneInterface(static_cast<IEnumVARIANT*>(this), IID_IEnumVARIANT, riid, ppvObject);
}

HRESULT STDMETHODCALLTYPE VariantEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
    if (pCeltFetched != nullptr)
        *pCeltFetched = 0;
    // A null array is accepted when celt is 0, as nothing is written then.
    if (rgVar == nullptr && celt != 0)
        return E_POINTER;
    const std::vector<VARIANT>& items = list_->Items();
    ULONG fetched = 0;
    // With 5 items and position_ 3, Next(4) copies two, leaves position_ at 5 and returns S_FALSE.
    for (; fetched < celt && position_ < items.size(); ++fetched, ++position_) {
        VariantInit(&rgVar[fetched]);
        // The system's declaration lacks the const; the source is only read.
        const HRESULT hr = VariantCopy(&rgVar[fetched], const_cast<VARIANT*>(&items[position_]));
        if (FAILED(hr)) {
            for (ULONG i = 0; i < fetched; ++i)
                VariantClear(&rgVar[i]);
            return hr;
        }
    }
    if (pCeltFetched != nullptr)
        *pCeltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE VariantEnumerator::Skip(ULONG celt) {
    const size_t left = list_->Items().size() - position_;
    // Comparing with what is left avoids overflow in position_ + celt: at 2 of 5, Skip(7) stops at
    // 5.
    if (celt > left) {
        position_ += left;
        return S_FALSE;
    }
    position_ += celt;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VariantEnumerator::Reset() {
    position_ = 0;
    return S_OK;
}

// The clone shares the list and starts at the current position; the two then advance
// independently.
HRESULT STDMETHODCALLTYPE VariantEnumerator::Clone(IEnumVARIANT** ppEnum) {
    if (ppEnum == nullptr)
        return E_POINTER;
    *ppEnum = Create(list_, position_);
    return *ppEnum != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tovrel
