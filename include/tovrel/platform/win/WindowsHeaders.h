// The Windows system headers that stand behind the platform layer on
// Windows: COM, OLE Automation (BSTR, VARIANT, SAFEARRAY) and Win32.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

// Function-like names that the system headers turn into macros for their
// "A" and "W" variants, and that this code base uses as its own names. The
// platform layer calls the "W" variants by their full names.
#undef DeleteFile
#undef CreateFile
#undef GetObject
#undef GetMessage
