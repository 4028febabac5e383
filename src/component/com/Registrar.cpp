/*
 * Writes and removes the registry entries through which COM finds the module's creatable classes
 * and its type library. Register gets the module path, opens the classes root for the scope,
 * writes the keys of each row in kClasses and registers the type library last; Unregister walks
 * the same table and then removes the library. Registry handles, the HKCR redirection and the
 * thread locale are held by local objects whose destructors undo them on every return path. Their
 * declaration order matters, because destruction runs in reverse.
 */
#include "component/com/Registrar.h"

#include <string>

#include <tovrel/component/CDICsvConvXML.h>
#include "component/com/ComIds.h"
#include "component/com/ModuleState.h"

namespace tovrel {

namespace {

constexpr const wchar_t* kUserClasses = L"Software\\Classes";

// The text form is 38 characters with its braces, so with the NUL it takes 39 of the 40 places.
std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// A creatable class of the module and its names.
struct ClassNames {
    const CLSID& clsid;
    const wchar_t* progId;
    const wchar_t* versionIndependentProgId;
    const wchar_t* description;
};

// Register and Unregister both loop over this table, so a row added here is written and removed
// without further code. The clsid members are references, so the ids they name must outlive the
// table.
constexpr ClassNames kClasses[] = {
    {kClsidCDCCsvConvXML, kProgId, kVersionIndependentProgId, kClassDescription},
    {kClsidConverter, kConverterProgId, kConverterVersionIndependentProgId, kConverterDescription},
};

std::wstring ClassKeyPath(const ClassNames& names) {
    return L"CLSID\\" + GuidText(names.clsid);
}

// Turns a registry status into an HRESULT so that callers can chain steps with SUCCEEDED;
// ERROR_FILE_NOT_FOUND (2), for example, becomes 0x80070002.
HRESULT FromWin32(LONG status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// The full path of this module, for InprocServer32 and the type library.
HRESULT ModulePath(std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    // Counted in characters, not bytes, as GetModuleFileNameW expects: 260 * 4 = 1040.
    const DWORD capacity = sizeof buffer / sizeof buffer[0];
    const DWORD length = GetModuleFileNameW(ModuleState::Module(), buffer, capacity);
    // Zero means the call failed. A path that does not fit is cut and reported with the full
    // capacity, so a length of 1040 is refused too; otherwise a truncated path would be registered
    // as the server.
    if (length == 0 || length >= capacity)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer, length);
    return S_OK;
}

// Owns an open registry key.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Opens the key when it exists already, so registering again overwrites values instead of
    // failing. Use one Create or Open per object: key_ holds a single handle, which the destructor
    // closes.
    HRESULT Create(HKEY parent, const std::wstring& path) {
        return FromWin32(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &key_, nullptr));
    }
    HRESULT Open(HKEY parent, const std::wstring& path) {
        return FromWin32(
            RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WRITE | DELETE, &key_));
    }
    // name empty: the key's default value.
    HRESULT SetText(const wchar_t* name, const std::wstring& value) {
        // REG_SZ data is sized in bytes and includes the terminating NUL: "1.0" gives (3 + 1) * 2
        // = 8.
        const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        return FromWin32(RegSetValueExW(key_, name, 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()), bytes));
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Creates root\path with its default value.
HRESULT WriteKey(HKEY root, const std::wstring& path, const std::wstring& value) {
    Key key;
    HRESULT hr = key.Create(root, path);
    if (SUCCEEDED(hr))
        hr = key.SetText(nullptr, value);
    return hr;
}

// Removes the key itself along with everything below it. A missing key counts as success, which
// lets a first registration clear a class key that is not there yet and lets Unregister be
// repeated.
HRESULT DeleteTree(HKEY root, const std::wstring& path) {
    const LONG status = RegDeleteTreeW(root, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(status);
}

// The classes root of the scope, open for the duration of a registration.
class ClassesRoot {
public:
    explicit ClassesRoot(Registrar::Scope scope) {
        if (scope == Registrar::Scope::kMachine) {
            // HKCR is a predefined handle that is only borrowed: owned_ stays null, so the
            // destructor has nothing to close.
            root_ = HKEY_CLASSES_ROOT;
            status_ = S_OK;
        } else {
            // Creating rather than opening covers a user who has no classes key yet. On failure
            // the caller must stop at Status(), as root_ is then not usable.
            status_ = FromWin32(RegCreateKeyExW(HKEY_CURRENT_USER, kUserClasses, 0, nullptr,
                                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                                &owned_, nullptr));
            root_ = owned_;
        }
    }
    ~ClassesRoot() {
        if (owned_ != nullptr)
            RegCloseKey(owned_);
    }
    ClassesRoot(const ClassesRoot&) = delete;
    ClassesRoot& operator=(const ClassesRoot&) = delete;

    HRESULT Status() const { return status_; }
    HKEY get() const { return root_; }

private:
    HKEY owned_ = nullptr;
    HKEY root_ = nullptr;
    HRESULT status_ = E_FAIL;
};

// Per-user registration sends what the type library services write to
// HKCR into the user's classes, and puts HKCR back afterwards.
class ClassesRootOverride {
public:
    // For machine scope nothing is redirected and status_ keeps its initial S_OK, so callers can
    // check Status() without looking at the scope.
    ClassesRootOverride(Registrar::Scope scope, HKEY userClasses) {
        if (scope == Registrar::Scope::kUser)
            status_ = FromWin32(RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses));
        // Only an override that took effect is undone by the destructor. The redirection holds for
        // the whole process, so the object should live no longer than the type library call.
        active_ = scope == Registrar::Scope::kUser && SUCCEEDED(status_);
    }
    ~ClassesRootOverride() {
        if (active_)
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    }
    ClassesRootOverride(const ClassesRootOverride&) = delete;
    ClassesRootOverride& operator=(const ClassesRootOverride&) = delete;
    HRESULT Status() const { return status_; }

private:
    HRESULT status_ = S_OK;
    bool active_ = false;
};

// Registration runs with the thread locale set to the system default.
class SystemThreadLocale {
public:
    // The initializer reads the old locale before the body replaces it; the destructor needs that
    // value to put it back.
    SystemThreadLocale() : previous_(GetThreadLocale()) { SetThreadLocale(GetSystemDefaultLCID()); }
    ~SystemThreadLocale() { SetThreadLocale(previous_); }
    SystemThreadLocale(const SystemThreadLocale&) = delete;
    SystemThreadLocale& operator=(const SystemThreadLocale&) = delete;

private:
    LCID previous_;
};

// Each step runs only while hr is a success, so the first failure falls through to the return and
// is not overwritten. Keys written up to then remain.
HRESULT RegisterClassKeys(HKEY root, const ClassNames& names, const std::wstring& modulePath) {
    const std::wstring clsid = GuidText(names.clsid);
    const std::wstring classKey = ClassKeyPath(names);
    HRESULT hr = WriteKey(root, names.progId, names.description);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, std::wstring(names.progId) + L"\\CLSID", clsid);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, names.versionIndependentProgId, names.description);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, std::wstring(names.versionIndependentProgId) + L"\\CurVer",
                      names.progId);
    // Besides CurVer, the version-independent ProgID names the class id
    // itself, so that hosts that do not follow CurVer (CreateObject among
    // them) create the class by it.
    if (SUCCEEDED(hr))
        hr = WriteKey(root, std::wstring(names.versionIndependentProgId) + L"\\CLSID", clsid);
    // Stopping here leaves an existing class key untouched when the ProgID keys could not be
    // written.
    if (FAILED(hr))
        return hr;

    // The class key is replaced as a whole.
    hr = DeleteTree(root, classKey);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, classKey, names.description);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, classKey + L"\\ProgID", names.progId);
    if (SUCCEEDED(hr))
        hr = WriteKey(root, classKey + L"\\VersionIndependentProgID",
                      names.versionIndependentProgId);
    if (SUCCEEDED(hr)) {
        // The presence of the key is the whole information, so no default value is set and
        // WriteKey is not used.
        Key programmable;
        hr = programmable.Create(root, classKey + L"\\Programmable");
    }
    if (SUCCEEDED(hr)) {
        // Two values go into this key, so it is kept open for both instead of going through
        // WriteKey, which sets just the default value.
        Key server;
        hr = server.Create(root, classKey + L"\\InprocServer32");
        if (SUCCEEDED(hr))
            hr = server.SetText(nullptr, modulePath);
        if (SUCCEEDED(hr))
            hr = server.SetText(L"ThreadingModel", L"Apartment");
    }
    if (SUCCEEDED(hr))
        hr = WriteKey(root, classKey + L"\\TypeLib", GuidText(kLibidTovrelLib));
    if (SUCCEEDED(hr))
        hr = WriteKey(root, classKey + L"\\Version", L"1.0");
    return hr;
}

// REGKIND_NONE loads the library without registering it, which leaves the registration to the
// explicit RegisterTypeLib call and its result.
HRESULT RegisterTypeLibrary(const std::wstring& modulePath) {
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr))
        return hr;
    // The copy provides a writable buffer for path.data(), since modulePath is const.
    std::wstring path = modulePath;
    hr = RegisterTypeLib(library, path.data(), nullptr);
    // Released before hr is returned, whether or not the registration succeeded.
    library->Release();
    return hr;
}

HRESULT UnregisterTypeLibrary() {
#ifdef _WIN64
    // The library is registered per platform, so the removal has to name the one this build
    // registered under.
    constexpr SYSKIND kSysKind = SYS_WIN64;
#else
    constexpr SYSKIND kSysKind = SYS_WIN32;
#endif
    const HRESULT hr =
        UnRegisterTypeLib(kLibidTovrelLib, kTypeLibMajor, kTypeLibMinor, LOCALE_NEUTRAL, kSysKind);
    // A library that is not registered (any more) is removed already.
    if (hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_LIBNOTREGISTERED ||
        hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
        return S_OK;
    return hr;
}

}  // namespace

HRESULT Registrar::Register(Scope scope) {
    SystemThreadLocale locale;
    std::wstring modulePath;
    HRESULT hr = ModulePath(modulePath);
    if (FAILED(hr))
        return hr;
    // Declared before redirect and therefore destroyed after it: HKCR is restored while the user's
    // classes key is still open.
    ClassesRoot root(scope);
    if (FAILED(root.Status()))
        return root.Status();
    // The application registration adds no keys.
    for (const ClassNames& names : kClasses) {
        hr = RegisterClassKeys(root.get(), names, modulePath);
        if (FAILED(hr))
            return hr;
    }
    // The class keys went straight to root; only the type library call writes to HKCR by itself
    // and needs the redirection.
    ClassesRootOverride redirect(scope, root.get());
    if (FAILED(redirect.Status()))
        return redirect.Status();
    return RegisterTypeLibrary(modulePath);
}

HRESULT Registrar::Unregister(Scope scope) {
    SystemThreadLocale locale;
    ClassesRoot root(scope);
    if (FAILED(root.Status()))
        return root.Status();
    HRESULT first = S_OK;
    for (const ClassNames& names : kClasses) {
        // Deleting the two ProgID keys takes their CLSID and CurVer subkeys with them.
        for (const std::wstring& path :
             {std::wstring(names.progId), std::wstring(names.versionIndependentProgId),
              ClassKeyPath(names)}) {
            const HRESULT hr = DeleteTree(root.get(), path);
            // Keeps the earliest failure while the loop goes on: if the second of the six
            // deletions fails, the other four still run and its code is the one returned.
            if (SUCCEEDED(first))
                first = hr;
        }
    }
    ClassesRootOverride redirect(scope, root.get());
    // Without the redirection a per-user removal would act on the ordinary HKCR, so the library
    // step is skipped and the override's error is reported instead.
    const HRESULT hr = FAILED(redirect.Status()) ? redirect.Status() : UnregisterTypeLibrary();
    return SUCCEEDED(first) ? hr : first;
}

}  // namespace tovrel
