// The caller's progress sink: the three calls the component makes on it,
// all from the run's worker thread (never from the thread that started the
// run), one at a time, in this order: OnStartBinding(0, nullptr) first;
// OnProgress(record, records, 0, u"") after each record (record counts from
// 1); OnStopBinding(the run's HRESULT, u"") last. Their results are not
// looked at. A started run holds a reference to the sink from the call that
// started it until its worker ends, after OnStopBinding has returned.
// A sink may call the component's short operations from inside these calls.
// It should not let a C++ exception out: one from OnProgress fails the run
// with "00000-000-HCD6000E", one from OnStartBinding ends the worker at
// once, without the run and without OnStopBinding.
#pragma once

#include <tovrel/platform/Unknown.h>

#ifdef _WIN32
// The system's URL moniker definitions.
#include <urlmon.h>
#else
TOVREL_COM_BEGIN
struct IBinding : IUnknown {
    virtual HRESULT Abort() = 0;
};

struct IBindStatusCallback : IUnknown {
    virtual HRESULT OnStartBinding(DWORD dwReserved, IBinding* pib) = 0;
    virtual HRESULT OnProgress(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode,
                               LPCWSTR szStatusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT hresult, LPCWSTR szError) = 0;
};

TOVREL_COM_END
#endif
