// VARIANT with the types the component meets at its facade.
#pragma once

#include <tovrel/platform/ComTypes.h>
#include <tovrel/platform/SafeArray.h>

#ifndef _WIN32  // on Windows the system's OLE Automation defines these
TOVREL_COM_BEGIN
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// As on Windows, one thread at a time uses a VARIANT.
struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        int16_t iVal;
        LONG lVal;
        int64_t llVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        BSTR* pbstrVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        void* byref;
    };
};
typedef VARIANT VARIANTARG;

constexpr USHORT VARIANT_NOVALUEPROP = 0x1;

// Makes *pvarg VT_EMPTY without freeing anything: for a VARIANT not yet set.
void VariantInit(VARIANTARG* pvarg);
// Frees what the VARIANT owns (a BSTR, an array; nothing behind VT_BYREF)
// and leaves it VT_EMPTY. E_INVALIDARG for null, DISP_E_BADVARTYPE for an
// unknown type (the VARIANT then stays as it was).
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears *pvargDest, then makes it a deep copy of *pvargSrc (its own BSTR or
// array; references are copied as they are), which the caller clears. On a
// failure *pvargDest is left cleared (E_OUTOFMEMORY), or untouched
// (E_INVALIDARG for a null pointer, DISP_E_BADVARTYPE for an unknown type).
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Supported: any string (also by reference) to VT_BSTR, VT_I8 or VT_DATE; and
// VT_I4/VT_I8 to VT_BSTR. Conversion rules are those of platform/TextConversion.h.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt);

TOVREL_COM_END
#endif

namespace tovrel {

// Owns a VARIANT: empty when made, cleared (what it holds freed) when it
// goes. One thread at a time uses it, as the VARIANT.
class VariantHolder {
public:
    VariantHolder() { VariantInit(&value_); }
    ~VariantHolder() { VariantClear(&value_); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

}  // namespace tovrel
