// Process-wide state of the in-process server: its module handle, the
// number of live objects and of server locks (for DllCanUnloadNow).
#pragma once

#include <tovrel/platform/ComTypes.h>

namespace tovrel {

class ModuleState {
public:
    // Set once when the module is loaded into a process.
    static void SetModule(HMODULE module);
    static HMODULE Module();

    static void ObjectCreated();
    static void ObjectDestroyed();
    // IClassFactory::LockServer.
    static void Lock();
    static void Unlock();

    // No object, no server lock and no worker thread of the component is
    // alive, so the module may be unloaded.
    static bool CanUnload();
};

}  // namespace tovrel
