#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/FileNameKey.h"

namespace tovrel {

std::u16string FileNameKey::Of(std::u16string_view name) {
    // The file system compares names by their upper-case form, which is the
    // same in every locale.
    std::u16string key(name);
    if (key.empty())
        return key;
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
                                reinterpret_cast<LPCWSTR>(name.data()),
                                static_cast<int>(name.size()), reinterpret_cast<LPWSTR>(key.data()),
                                static_cast<int>(key.size()), nullptr, nullptr, 0);
    if (n != static_cast<int>(key.size()))
        key.assign(name);  // cannot happen for upper-casing; exact then
    return key;
}

}  // namespace tovrel
