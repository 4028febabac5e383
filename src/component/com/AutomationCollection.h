// The collections of the automation class (Errors, Documents,
// WrittenFiles): a fixed list of items, shared with the enumerators that
// For Each asks for. Items are kept as VARIANTs: VT_DISPATCH for objects,
// VT_BSTR for texts.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "component/com/AutomationInterfaces.h"
#include "component/com/AutomationObject.h"
#include "component/com/VariantEnumerator.h"

namespace tovrel {

template <class Interface, const IID& kIid, class Item>
class AutomationCollection final : public AutomationObject<Interface, kIid> {
public:
    // A new collection with reference count 1 over the list; null when
    // there is no memory.
    static AutomationCollection* Create(std::shared_ptr<const VariantList> list) {
        return new (std::nothrow) AutomationCollection(std::move(list));
    }

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<LONG>(list_->Items().size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_Item(LONG index, Item* item) override {
        if (item == nullptr)
            return E_POINTER;
        *item = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= list_->Items().size())
            return E_INVALIDARG;
        return CopyOut(list_->Items()[static_cast<size_t>(index)], item);
    }

    HRESULT STDMETHODCALLTYPE NewEnum(IUnknown** enumerator) override {
        if (enumerator == nullptr)
            return E_POINTER;
        *enumerator = VariantEnumerator::Create(list_);
        return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    explicit AutomationCollection(std::shared_ptr<const VariantList> list)
        : list_(std::move(list)) {}

    // An object item: its interface is the one the list's IDispatch was
    // taken from.
    template <class Object>
    static HRESULT CopyOut(const VARIANT& value, Object** item) {
        *item = static_cast<Object*>(value.pdispVal);
        (*item)->AddRef();
        return S_OK;
    }
    static HRESULT CopyOut(const VARIANT& value, BSTR* item) {
        *item = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
        return *item != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    std::shared_ptr<const VariantList> list_;
};

using AutomationErrors = AutomationCollection<ITovrelErrors, IID_ITovrelErrors, ITovrelError*>;
using AutomationDocuments =
    AutomationCollection<ITovrelDocuments, IID_ITovrelDocuments, ITovrelDocument*>;
using AutomationTexts = AutomationCollection<ITovrelTexts, IID_ITovrelTexts, BSTR>;

}  // namespace tovrel
