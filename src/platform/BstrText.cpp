#include <cstdint>

#include <tovrel/platform/Bstr.h>

namespace tovrel {

std::u16string BstrText(BSTR b) {
    if (b == nullptr)
        return std::u16string();
    return std::u16string(FromOle(b), SysStringLen(b));
}

BSTR BstrFromText(const std::u16string& text) {
    if (text.size() > UINT32_MAX)
        return nullptr;  // SysAllocStringLen refuses what its length cannot name
    return SysAllocStringLen(ToOle(text.data()), static_cast<uint32_t>(text.size()));
}

}  // namespace tovrel
