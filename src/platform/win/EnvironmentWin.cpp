// The process environment through the system's own call: it takes no lock
// of the C runtime, so the module entry can read it on any notification.
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/Environment.h"

namespace tovrel {

std::optional<std::string> Environment::Get(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    const std::u16string wideName = CodePage932::ToWide(name);
    const auto* key = reinterpret_cast<LPCWSTR>(wideName.c_str());
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(key, nullptr, 0);
    if (needed == 0)  // not defined, or defined and empty
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>("");
    std::vector<wchar_t> value(needed);
    const DWORD length = GetEnvironmentVariableW(key, value.data(), needed);
    if (length >= needed)
        return std::nullopt;  // changed meanwhile
    return CodePage932::ToAnsi(std::u16string(value.begin(), value.begin() + length));
}

}  // namespace tovrel
