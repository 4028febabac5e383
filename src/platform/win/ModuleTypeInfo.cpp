#include <cstring>
#include <map>
#include <mutex>

#include <tovrel/platform/DispatchImpl.h>

namespace tovrel {

namespace {

// The full path of the module (DLL or program) that holds this code.
bool OwnModulePath(wchar_t* path, DWORD capacity) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&OwnModulePath), &module))
        return false;
    const DWORD length = GetModuleFileNameW(module, path, capacity);
    return length > 0 && length < capacity;
}

}  // namespace

ITypeInfo* ModuleTypeInfo(const IID& iid) {
    // Guards the cache; a failed load is retried on the next call.
    static std::mutex mutex;
    static std::map<GUID, ITypeInfo*, bool (*)(const GUID&, const GUID&)> cache(
        [](const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) < 0; });
    std::lock_guard lock(mutex);
    const auto found = cache.find(iid);
    if (found != cache.end())
        return found->second;

    wchar_t path[MAX_PATH * 4];
    if (!OwnModulePath(path, sizeof path / sizeof path[0]))
        return nullptr;
    ITypeLib* library = nullptr;
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &library)))
        return nullptr;
    ITypeInfo* info = nullptr;
    const HRESULT hr = library->GetTypeInfoOfGuid(iid, &info);
    library->Release();
    if (FAILED(hr))
        return nullptr;
    cache.emplace(iid, info);
    return info;
}

}  // namespace tovrel
