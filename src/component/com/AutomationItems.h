// The items of the automation class's collections: one error of a run and
// one document of a conversion. Fixed once made; any thread may read them.
#pragma once

#include <cstdint>
#include <string>

#include "component/com/AutomationInterfaces.h"
#include "component/com/AutomationObject.h"

namespace tovrel {

struct ErrorEntry {
    int32_t row = 0;
    int32_t column = 0;
    std::u16string code;
    std::u16string message;
    std::u16string columnName;
};

class AutomationError final : public AutomationObject<ITovrelError, IID_ITovrelError> {
public:
    // A new item with reference count 1; null when there is no memory.
    static AutomationError* Create(ErrorEntry entry);

    HRESULT STDMETHODCALLTYPE get_Row(LONG* row) override;
    HRESULT STDMETHODCALLTYPE get_Column(LONG* column) override;
    HRESULT STDMETHODCALLTYPE get_Code(BSTR* code) override;
    HRESULT STDMETHODCALLTYPE get_Message(BSTR* message) override;
    HRESULT STDMETHODCALLTYPE get_ColumnName(BSTR* name) override;

private:
    explicit AutomationError(ErrorEntry entry) : entry_(std::move(entry)) {}
    ErrorEntry entry_;
};

class AutomationDocument final : public AutomationObject<ITovrelDocument, IID_ITovrelDocument> {
public:
    // A new item with reference count 1 that takes over both BSTRs (also
    // when there is no memory: null is returned and they are freed).
    static AutomationDocument* Create(BSTR resultLine, BSTR xml);

    HRESULT STDMETHODCALLTYPE get_ResultLine(BSTR* line) override;
    HRESULT STDMETHODCALLTYPE get_Xml(BSTR* xml) override;

private:
    AutomationDocument(BSTR resultLine, BSTR xml) : resultLine_(resultLine), xml_(xml) {}
    ~AutomationDocument() override;
    BSTR resultLine_;
    BSTR xml_;
};

// *out = a copy of text (E_POINTER, E_OUTOFMEMORY).
HRESULT CopyText(const std::u16string& text, BSTR* out);
HRESULT CopyText(BSTR text, BSTR* out);

}  // namespace tovrel
