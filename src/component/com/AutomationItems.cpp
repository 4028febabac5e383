/*
 * Backs the properties of error and document items with data held inside the objects. The text
 * getters all go through CopyText, which checks the out pointer and allocates a new BSTR, so a
 * caller's string outlives the item it came from. An item that cannot be allocated comes back from
 * Create as null.
 */
#include "component/com/AutomationItems.h"

#include <new>
#include <utility>

#include <tovrel/platform/Bstr.h>

namespace tovrel {

HRESULT CopyText(const std::u16string& text, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = BstrFromText(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// SysStringLen gives 0 for null, so a null text yields an empty BSTR, not E_OUTOFMEMORY. Passing
// the length also keeps embedded null characters.
HRESULT CopyText(BSTR text, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text, SysStringLen(text));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

AutomationError* AutomationError::Create(ErrorEntry entry) {
    return new (std::nothrow) AutomationError(std::move(entry));
}

HRESULT STDMETHODCALLTYPE AutomationError::get_Row(LONG* row) {
    if (row == nullptr)
        return E_POINTER;
    *row = entry_.row;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AutomationError::get_Column(LONG* column) {
    if (column == nullptr)
        return E_POINTER;
    *column = entry_.column;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AutomationError::get_Code(BSTR* code) {
    return CopyText(entry_.code, code);
}

HRESULT STDMETHODCALLTYPE AutomationError::get_Message(BSTR* message) {
    return CopyText(entry_.message, message);
}

HRESULT STDMETHODCALLTYPE AutomationError::get_ColumnName(BSTR* name) {
    return CopyText(entry_.columnName, name);
}

AutomationDocument* AutomationDocument::Create(BSTR resultLine, BSTR xml) {
    AutomationDocument* document = new (std::nothrow) AutomationDocument(resultLine, xml);
    if (document == nullptr) {
        // Without an object no destructor will run, so the strings are freed here; the caller
        // gives them up either way.
        SysFreeString(resultLine);
        SysFreeString(xml);
    }
    return document;
}

AutomationDocument::~AutomationDocument() {
    SysFreeString(resultLine_);
    SysFreeString(xml_);
}

HRESULT STDMETHODCALLTYPE AutomationDocument::get_ResultLine(BSTR* line) {
    return CopyText(resultLine_, line);
}

HRESULT STDMETHODCALLTYPE AutomationDocument::get_Xml(BSTR* xml) {
    return CopyText(xml_, xml);
}

}  // namespace tovrel
