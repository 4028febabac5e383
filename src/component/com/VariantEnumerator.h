// For Each over an automation collection: an IEnumVARIANT over a list of
// items that the collection and all of its enumerators share and nobody
// changes. Next hands out copies (VariantCopy) that the caller clears.
#pragma once

#include <memory>
#include <vector>

#include <tovrel/platform/win/WindowsHeaders.h>
#include "component/com/AutomationObject.h"

namespace tovrel {

// Owns its VARIANTs and clears them when destroyed.
class VariantList {
public:
    VariantList() = default;
    ~VariantList();
    VariantList(const VariantList&) = delete;
    VariantList& operator=(const VariantList&) = delete;

    // Takes over item (which the caller no longer clears); may throw
    // std::bad_alloc, item is then cleared.
    void Adopt(VARIANT& item);
    const std::vector<VARIANT>& Items() const { return items_; }

private:
    std::vector<VARIANT> items_;
};

class VariantEnumerator final : public CountedObject<IEnumVARIANT> {
public:
    // A new enumerator at the first item, with reference count 1; null
    // when there is no memory.
    static VariantEnumerator* Create(std::shared_ptr<const VariantList> list, size_t position = 0);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;

    // S_OK when celt items were handed out, S_FALSE when fewer were left
    // (*pCeltFetched tells how many, when given).
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override;

private:
    VariantEnumerator(std::shared_ptr<const VariantList> list, size_t position);

    std::shared_ptr<const VariantList> list_;
    size_t position_;  // used by one thread at a time, as COM's apartment rules give
};

}  // namespace tovrel
