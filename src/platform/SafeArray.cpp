/*
 * Implements one-dimensional arrays of BSTR on the C heap, with a header and a separate element
 * block. The array owns its strings: storing and copying duplicate them, and destroying frees
 * them. Access to the raw elements is bracketed by a lock count, which must be back at zero before
 * the array can be destroyed. Indices are relative to the lower bound.
 */
#include <tovrel/platform/SafeArray.h>

#include <cstdlib>
#include <new>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/Variant.h>

namespace tovrel::com {

namespace {

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

BSTR* Elements(SAFEARRAY* psa) {
    return static_cast<BSTR*>(psa->pvData);
}

// Guards the cast in Elements, which does no checking itself.
bool IsBstrVector(const SAFEARRAY* psa) {
    return psa != nullptr && psa->cDims == 1 && psa->vt == VT_BSTR;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    // An unsupported type and a lack of memory both give null, so a caller cannot tell them apart.
    if (vt != VT_BSTR)
        return nullptr;
    auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (psa == nullptr)
        return nullptr;
    // An empty vector keeps pvData null, so accessing its data succeeds with a null pointer.
    if (cElements != 0) {
        psa->pvData = std::calloc(cElements, sizeof(BSTR));  // null BSTRs
        if (psa->pvData == nullptr) {
            std::free(psa);
            return nullptr;
        }
    }
    psa->cDims = 1;
    psa->fFeatures = FADF_HAVEVARTYPE | FADF_BSTR;
    psa->cbElements = sizeof(BSTR);
    psa->cLocks = 0;
    psa->rgsabound[0].cElements = cElements;
    psa->rgsabound[0].lLbound = lLbound;
    psa->vt = vt;
    return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (psa == nullptr)
        return S_OK;
    // Refusing here keeps the pointers given out by SafeArrayAccessData valid until each access is
    // matched by SafeArrayUnaccessData.
    if (psa->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    if (psa->vt == VT_BSTR && psa->pvData != nullptr)
        for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
            SysFreeString(Elements(psa)[i]);
    std::free(psa->pvData);
    std::free(psa);
    return S_OK;
}

USHORT SafeArrayGetDim(SAFEARRAY* psa) {
    return psa == nullptr ? 0 : psa->cDims;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, uint32_t nDim, LONG* plLbound) {
    if (psa == nullptr || plLbound == nullptr)
        return E_INVALIDARG;
    if (nDim != 1 || psa->cDims != 1)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, uint32_t nDim, LONG* plUbound) {
    if (psa == nullptr || plUbound == nullptr)
        return E_INVALIDARG;
    if (nDim != 1 || psa->cDims != 1)
        return DISP_E_BADINDEX;
    // Computed in 64 bits so that a negative lower bound stays signed. Lower bound 5 with 3
    // elements gives 7; an empty array gives one less than its lower bound, so 0 gives -1.
    const int64_t upper =
        static_cast<int64_t>(psa->rgsabound[0].lLbound) + psa->rgsabound[0].cElements - 1;
    *plUbound = static_cast<LONG>(upper);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (psa == nullptr || ppvData == nullptr)
        return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    if (psa == nullptr)
        return E_INVALIDARG;
    // Without this check an unmatched call would wrap the unsigned count and leave the array
    // locked.
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!IsBstrVector(psa) || rgIndices == nullptr)
        return E_INVALIDARG;
    // With lower bound 5, index 7 becomes offset 2. The 64-bit difference cannot overflow for
    // distant indices.
    const int64_t offset = static_cast<int64_t>(rgIndices[0]) - psa->rgsabound[0].lLbound;
    if (offset < 0 || offset >= static_cast<int64_t>(psa->rgsabound[0].cElements))
        return DISP_E_BADINDEX;
    BSTR source = static_cast<BSTR>(pv);
    BSTR copy = nullptr;
    // The copy is made before the old string is freed, so a failed allocation leaves the element
    // unchanged, and storing an element's own string back into its slot works. A null source
    // stores null.
    if (source != nullptr) {
        // Passing the length keeps null characters inside the string.
        copy = SysAllocStringLen(source, SysStringLen(source));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
    }
    BSTR& slot = Elements(psa)[offset];
    SysFreeString(slot);
    slot = copy;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (ppsaOut == nullptr)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (psa == nullptr)
        return S_OK;
    if (!IsBstrVector(psa))
        return E_INVALIDARG;
    const ULONG count = psa->rgsabound[0].cElements;
    // The new array starts unlocked, whatever the lock count of the source.
    SAFEARRAY* copy = SafeArrayCreateVector(VT_BSTR, psa->rgsabound[0].lLbound, count);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i) {
        BSTR source = Elements(psa)[i];
        // The slot in the copy is already null from its creation.
        if (source == nullptr)
            continue;
        Elements(copy)[i] = SysAllocStringLen(source, SysStringLen(source));
        if (Elements(copy)[i] == nullptr) {
            // The slots not yet reached are null, so the half-filled copy can be destroyed like a
            // full one; the caller's pointer stays null.
            SafeArrayDestroy(copy);
            return E_OUTOFMEMORY;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

}  // namespace tovrel::com
