// The caller's progress sink: the three calls the component makes on it.
#pragma once

#include "platform/Unknown.h"

struct IBinding : IUnknown {
    virtual HRESULT Abort() = 0;
};

struct IBindStatusCallback : IUnknown {
    virtual HRESULT OnStartBinding(DWORD dwReserved, IBinding* pib) = 0;
    virtual HRESULT OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                               LPCWSTR szStatusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT hresult, LPCWSTR szError) = 0;
};
