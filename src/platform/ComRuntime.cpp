/*
 * Counts each thread's initialisations and serves task memory from malloc and free.
 */
#include <tovrel/platform/ComRuntime.h>

#include <cstdlib>

namespace tovrel::com {

namespace {

thread_local unsigned g_threadInitCount = 0;

}  // namespace

HRESULT CoInitializeEx(LPVOID /*pvReserved*/, DWORD /*dwCoInit*/) {
    return g_threadInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // An unmatched call must not wrap the unsigned count.
    if (g_threadInitCount > 0)
        --g_threadInitCount;
}

LPVOID CoTaskMemAlloc(size_t cb) {
    // Zero bytes still get a block, so null means failure.
    return std::malloc(cb == 0 ? 1 : cb);
}

void CoTaskMemFree(LPVOID pv) {
    std::free(pv);
}

}  // namespace tovrel::com
