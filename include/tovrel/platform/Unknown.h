// IUnknown with the interface identifiers the component answers to.
#pragma once

#include <tovrel/platform/ComTypes.h>

#ifndef _WIN32  // on Windows the system's COM headers define these
TOVREL_COM_BEGIN
extern const IID IID_IUnknown;
extern const IID IID_IBinding;
extern const IID IID_IBindStatusCallback;

// Which threads may call an object is the implementation's to say.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

TOVREL_COM_END
#endif
