// The module entry and the exports of the in-process server.
#include <cwctype>

#include "common/DebugLog.h"
#include "component/com/ClassFactory.h"
#include "component/com/ComIds.h"
#include "component/com/ModuleState.h"
#include "component/com/Registrar.h"

using tovrel::ModuleState;
using tovrel::Registrar;

namespace {

// DllInstall's command line that asks for per-user registration.
constexpr const wchar_t* kPerUserCommand = L"user";

bool IsPerUserCommand(LPCWSTR commandLine) {
    if (commandLine == nullptr)
        return false;
    const wchar_t* expected = kPerUserCommand;
    for (; *commandLine != L'\0' && *expected != L'\0'; ++commandLine, ++expected)
        if (std::towlower(*commandLine) != *expected)
            return false;
    return *commandLine == L'\0' && *expected == L'\0';
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    // The process is ending: its other threads are gone, possibly in the
    // middle of something, so nothing is touched any more.
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr)
        return TRUE;
    try {
        // Every other notification (process and thread, attach and detach)
        // sets the debug log up again, so that its file follows the date.
        tovrel::DebugLog::Init();
        if (reason == DLL_PROCESS_ATTACH)
            ModuleState::SetModule(instance);
        return TRUE;
    } catch (...) {
        // Loading fails when the module's own set-up failed.
        return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
    }
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    const bool component = IsEqualCLSID(rclsid, tovrel::kClsidCDCCsvConvXML);
    if (!component && !IsEqualCLSID(rclsid, tovrel::kClsidConverter))
        return CLASS_E_CLASSNOTAVAILABLE;
    try {
        tovrel::ClassFactory& factory = component ? tovrel::ClassFactory::Instance()
                                                  : tovrel::ClassFactory::AutomationInstance();
        return factory.QueryInterface(riid, ppv);
    } catch (...) {
        return E_FAIL;
    }
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return ModuleState::CanUnload() ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    try {
        return Registrar::Register(Registrar::Scope::kMachine);
    } catch (...) {
        return E_FAIL;
    }
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    try {
        return Registrar::Unregister(Registrar::Scope::kMachine);
    } catch (...) {
        return E_FAIL;
    }
}

extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL bInstall, LPCWSTR pszCmdLine) {
    try {
        const Registrar::Scope scope =
            IsPerUserCommand(pszCmdLine) ? Registrar::Scope::kUser : Registrar::Scope::kMachine;
        if (!bInstall)
            return Registrar::Unregister(scope);
        const HRESULT hr = Registrar::Register(scope);
        if (FAILED(hr))
            Registrar::Unregister(scope);  // no half registration stays
        return hr;
    } catch (...) {
        return E_FAIL;
    }
}
