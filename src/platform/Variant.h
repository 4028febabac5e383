// VARIANT with the types the component meets at its facade.
#pragma once

#include "platform/ComTypes.h"
#include "platform/SafeArray.h"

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

void VariantInit(VARIANTARG* pvarg);
// Frees what the VARIANT owns (a BSTR, an array) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Supported: any string (also by reference) to VT_BSTR, VT_I8 or VT_DATE; and
// VT_I4/VT_I8 to VT_BSTR. Conversion rules are those of VariantConversion.h.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt);
