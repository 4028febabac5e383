// Self-registration of the server: the class keys under the classes root
// and the type library. Machine-wide registration writes to HKCR; per-user
// registration to the current user's classes (HKCU\Software\Classes), for
// the class keys and, through a redirected HKCR, the type library keys the
// system writes. A 32-bit and a 64-bit build write to their own registry
// views, as the system redirects them.
//
// Keys written for each creatable class (here for CDCCsvConvXML; the
// automation class Converter has the same under Tovrel.Converter.1,
// Tovrel.Converter and its class id, with "Tovrel Converter Class", and
// Tovrel.Converter\CLSID besides, so that hosts create it by that name):
//   qlv.CDCCsvConvXML.1 = "CDCCsvConvXML Class"   CLSID = {class id}
//   qlv.CDCCsvConvXML   = "CDCCsvConvXML Class"   CurVer = "qlv.CDCCsvConvXML.1"
//   CLSID\{class id}    = "CDCCsvConvXML Class"   (replaced as a whole)
//       ProgID = "qlv.CDCCsvConvXML.1"
//       VersionIndependentProgID = "qlv.CDCCsvConvXML"
//       Programmable (empty key)
//       InprocServer32 = module path, ThreadingModel = "Apartment"
//       TypeLib = {library id}
//       Version = "1.0"
#pragma once

#include <tovrel/platform/ComTypes.h>

namespace tovrel {

class Registrar {
public:
    enum class Scope { kMachine, kUser };

    // The application registration (no keys), the class keys, then the type
    // library; the first failure is returned as the registry or type library
    // call gave it, and what was written before it stays. Runs with the
    // thread locale set to the system default and restores it.
    static HRESULT Register(Scope scope);
    // Removes what Register adds; keys that are already gone count as
    // removed. The first failure is returned; removal goes on after it.
    static HRESULT Unregister(Scope scope);
};

}  // namespace tovrel
