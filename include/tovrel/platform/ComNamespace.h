// Where the COM-shaped names live. On Windows they are the system's, in the
// global namespace. Elsewhere they are this library's own stand-ins, in
// tovrel::com, so that a program with names such as LONG, HRESULT or BSTR
// of its own (another library's shims, say) builds and links unchanged.
// Code in namespace tovrel sees them unqualified on both; other code may
// say `using namespace tovrel::com;`, which names nothing on Windows.
#pragma once

namespace tovrel::com {}

#ifdef _WIN32
#define TOVREL_COM_BEGIN
#define TOVREL_COM_END
#else
#define TOVREL_COM_BEGIN namespace tovrel::com {
#define TOVREL_COM_END }  // namespace tovrel::com

namespace tovrel {
using namespace ::tovrel::com;
}  // namespace tovrel
#endif
