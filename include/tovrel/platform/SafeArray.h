// One-dimensional SAFEARRAY (of BSTR, for CSV lines handed over in memory).
#pragma once

#include <tovrel/platform/ComTypes.h>

#ifndef _WIN32  // on Windows the system's OLE Automation defines these
TOVREL_COM_BEGIN
// As on Windows, one thread at a time uses an array.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt;  // element type of this layer's arrays
};

// Only VT_BSTR element arrays are supported; elements start as null BSTRs.
// A new array that the caller destroys (or a VARIANT that holds it clears);
// null for another vt or when there is no memory.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the array and its BSTR elements; DISP_E_ARRAYISLOCKED (nothing freed)
// while SafeArrayAccessData is not undone.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
USHORT SafeArrayGetDim(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, uint32_t nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, uint32_t nDim, LONG* plUbound);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Stores a copy of the BSTR pv at index rgIndices[0] (as the Windows call
// does for VT_BSTR) and frees the element it replaces; the caller keeps pv.
// DISP_E_BADINDEX outside the bounds, E_OUTOFMEMORY: the element stays.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
// *ppsaOut = a deep copy that the caller destroys (null for a null psa);
// on a failure *ppsaOut is null.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

TOVREL_COM_END
#endif
