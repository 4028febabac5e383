// COM initialisation of a thread and the OLE task allocator.
#pragma once

#include <tovrel/platform/ComTypes.h>

#ifndef _WIN32  // on Windows the system's COM library has these
TOVREL_COM_BEGIN
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;

// Counts per thread; answers S_OK for the first call on a thread, S_FALSE after.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// The OLE task allocator: a block of cb bytes (at least one, also for 0) that
// whoever receives it frees with CoTaskMemFree; null when there is no memory.
LPVOID CoTaskMemAlloc(size_t cb);
// Frees a block of CoTaskMemAlloc; null is allowed.
void CoTaskMemFree(LPVOID pv);

TOVREL_COM_END
#endif
