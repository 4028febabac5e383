/*
 * Implements the VARIANT calls on plain structs: initialising, clearing, copying and changing
 * type. Clear and copy check the type tag first and then act on ownership: a plain BSTR or an
 * array belongs to its VARIANT, while the target of a VT_BYREF is left alone. A type change runs
 * Convert into a local result, which replaces the destination only once it is complete. A
 * destination must already be initialised, because its old content is cleared according to its
 * tag.
 */
#include <tovrel/platform/Variant.h>

#include <cstring>
#include <string>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/SafeArray.h>
#include <tovrel/platform/Utf8.h>
#include "platform/TextConversion.h"

namespace tovrel::com {

namespace {

bool IsKnownBaseType(VARTYPE base) {
    switch (base) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_DATE:
        case VT_BSTR:
        case VT_BOOL:
        case VT_VARIANT:
        case VT_I8:
            return true;
        default:
            return false;
    }
}

// The flags are stripped before the lookup: VT_ARRAY | VT_BSTR is 0x2008 and leaves 8, a known
// base, while 0x1008 keeps its extra bit and is refused.
bool IsValidType(VARTYPE vt) {
    const VARTYPE base = vt & ~(VT_ARRAY | VT_BYREF);
    if (!IsKnownBaseType(base))
        return false;
    // A VARIANT holds another VARIANT only by reference or in an array.
    if (base == VT_VARIANT && (vt & (VT_ARRAY | VT_BYREF)) == 0)
        return false;
    return true;
}

void SetEmpty(VARIANTARG* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

// The text of a string VARIANT, plain or by reference; nothing for other types.
bool StringOf(const VARIANTARG* v, std::u16string& text) {
    if (v->vt == VT_BSTR) {
        text = tovrel::BstrText(v->bstrVal);
        return true;
    }
    if (v->vt == (VT_BSTR | VT_BYREF)) {
        // A null reference reads as empty text, so the source still counts as a string.
        text = v->pbstrVal != nullptr ? tovrel::BstrText(*v->pbstrVal) : std::u16string();
        return true;
    }
    return false;
}

bool IntegerOf(const VARIANTARG* v, int64_t& value) {
    switch (v->vt) {
        case VT_I4:
            value = v->lVal;
            return true;
        case VT_I8:
            value = v->llVal;
            return true;
        case VT_I4 | VT_BYREF:
            if (v->byref == nullptr)
                return false;
            value = *static_cast<const LONG*>(v->byref);
            return true;
        case VT_I8 | VT_BYREF:
            if (v->byref == nullptr)
                return false;
            value = *static_cast<const int64_t*>(v->byref);
            return true;
        default:
            return false;
    }
}

// Converts into result (which starts empty).
HRESULT Convert(const VARIANTARG* src, VARTYPE vt, VARIANTARG& result) {
    // The reference is followed before types are compared, so the request is matched against the
    // value inside, not the wrapper.
    if (src->vt == (VT_VARIANT | VT_BYREF)) {
        if (src->pvarVal == nullptr)
            return E_INVALIDARG;
        return Convert(src->pvarVal, vt, result);
    }
    // Equal types skip the conversion rules, so VT_BOOL to VT_BOOL succeeds although no conversion
    // for it exists below.
    if (src->vt == vt)
        return VariantCopy(&result, src);

    std::u16string text;
    if (StringOf(src, text)) {
        switch (vt) {
            case VT_BSTR:
                result.bstrVal = tovrel::BstrFromText(text);
                if (result.bstrVal == nullptr)
                    return E_OUTOFMEMORY;
                // The tag is set only after the allocation succeeded; on failure result is still
                // VT_EMPTY and the caller's VariantClear has nothing to free.
                result.vt = VT_BSTR;
                return S_OK;
            case VT_I8: {
                const std::optional<int64_t> value = tovrel::TextToInt64(text);
                if (!value)
                    return DISP_E_TYPEMISMATCH;
                result.llVal = *value;
                result.vt = VT_I8;
                return S_OK;
            }
            case VT_DATE: {
                const std::optional<DATE> value = tovrel::TextToDate(text);
                if (!value)
                    return DISP_E_TYPEMISMATCH;
                result.date = *value;
                result.vt = VT_DATE;
                return S_OK;
            }
            default:
                return DISP_E_TYPEMISMATCH;
        }
    }
    int64_t number = 0;
    // A VT_I4 of -42 becomes the string "-42"; a VT_I2 is not read by IntegerOf and ends as a type
    // mismatch.
    if (vt == VT_BSTR && IntegerOf(src, number)) {
        const std::string digits = std::to_string(number);
        result.bstrVal = tovrel::BstrFromText(tovrel::Utf8::ToUtf16(digits));
        if (result.bstrVal == nullptr)
            return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

}  // namespace

void VariantInit(VARIANTARG* pvarg) {
    if (pvarg != nullptr)
        SetEmpty(pvarg);
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr)
        return E_INVALIDARG;
    if (!IsValidType(pvarg->vt))
        return DISP_E_BADVARTYPE;
    if ((pvarg->vt & VT_BYREF) == 0) {
        if ((pvarg->vt & VT_ARRAY) != 0) {
            // A failed destroy returns before SetEmpty, so the VARIANT keeps its tag and array
            // pointer.
            const HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr))
                return hr;
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        }
    }
    SetEmpty(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (pvargDest == nullptr || pvargSrc == nullptr)
        return E_INVALIDARG;
    // Without this return, clearing the destination would free the very string or array about to
    // be copied.
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!IsValidType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    // Once this succeeds the old value is gone, so a later failure leaves the destination
    // VT_EMPTY.
    const HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared))
        return cleared;

    VARIANTARG copy = *pvargSrc;  // values and references are copied as they are
    if ((pvargSrc->vt & VT_BYREF) == 0) {
        if ((pvargSrc->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal != nullptr) {
            // Copying by stored length keeps embedded NULs, which a copy up to the terminator
            // would cut off.
            copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
            if (copy.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        }
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT /*wFlags*/,
                          VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr)
        return E_INVALIDARG;
    // The result is built aside so that source and destination may be the same.
    VARIANTARG result;
    SetEmpty(&result);
    const HRESULT hr = Convert(pvarSrc, vt, result);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Clearing waits for a successful conversion, so a failed one leaves the destination as it
    // was. If the clear itself fails, result is freed here because nothing else holds its string
    // or array.
    const HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared)) {
        VariantClear(&result);
        return cleared;
    }
    *pvargDest = result;
    return S_OK;
}

}  // namespace tovrel::com
