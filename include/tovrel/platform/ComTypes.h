// COM and OLE Automation types that cross the component's facade.
// They keep their Windows names, so that the facade builds unchanged
// against the real Windows headers, which a Windows build includes instead;
// elsewhere they live in tovrel::com (ComNamespace.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <tovrel/platform/ComNamespace.h>

#ifdef _WIN32
#include <tovrel/platform/win/WindowsHeaders.h>
#else
TOVREL_COM_BEGIN
typedef int32_t HRESULT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t USHORT;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef const OLECHAR* LPCWSTR;
typedef double DATE;
typedef void* LPVOID;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// A value: any thread may copy it.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// The calling convention of COM methods (none on this system) and a wide
// text literal of the OLE character type.
#define STDMETHODCALLTYPE
#define OLESTR(str) u##str

TOVREL_COM_END
#endif  // _WIN32

namespace tovrel {

static_assert(sizeof(OLECHAR) == sizeof(char16_t), "OLE text is UTF-16");

// OLE text and the component's UTF-16 text share their 16-bit units; on
// Windows only the C++ character types differ.
inline const char16_t* FromOle(const OLECHAR* text) {
    return reinterpret_cast<const char16_t*>(text);
}
inline const OLECHAR* ToOle(const char16_t* text) {
    return reinterpret_cast<const OLECHAR*>(text);
}

}  // namespace tovrel
