/*
 * Allocates, measures and frees strings whose pointer addresses the first UTF-16 unit, with the
 * byte length stored just in front of it. Both allocators end in SysAllocStringLen; measuring and
 * freeing step back over that prefix, so they take only its results or null.
 */
#include <tovrel/platform/Bstr.h>

#include <cstdlib>
#include <cstring>

namespace tovrel::com {

namespace {

// The buffer: a 4-byte length in bytes, the UTF-16 units, a NUL unit.
constexpr size_t kPrefixBytes = sizeof(uint32_t);
// Prefix, text and NUL together stay countable in 32 bits, so the sizes computed from ui cannot
// wrap.
constexpr uint32_t kMaxUnits = (UINT32_MAX - kPrefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR);

}  // namespace

// A null strIn gives ui zero units; otherwise exactly ui units are copied, embedded NULs included.
// For "AB" the block is 4 + 4 + 2 = 10 bytes.
BSTR SysAllocStringLen(const OLECHAR* strIn, uint32_t ui) {
    if (ui > kMaxUnits)
        return nullptr;
    const uint32_t byteLength = ui * static_cast<uint32_t>(sizeof(OLECHAR));
    void* block = std::malloc(kPrefixBytes + byteLength + sizeof(OLECHAR));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &byteLength, kPrefixBytes);
    auto* text = reinterpret_cast<OLECHAR*>(static_cast<char*>(block) + kPrefixBytes);
    if (strIn != nullptr)
        std::memcpy(text, strIn, byteLength);
    else
        std::memset(text, 0, byteLength);
    text[ui] = u'\0';
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr)
        return nullptr;
    size_t length = 0;
    while (psz[length] != u'\0')
        ++length;
    if (length > kMaxUnits)
        return nullptr;
    return SysAllocStringLen(psz, static_cast<uint32_t>(length));
}

uint32_t SysStringLen(BSTR pbstr) {
    if (pbstr == nullptr)
        return 0;
    uint32_t byteLength = 0;
    std::memcpy(&byteLength, reinterpret_cast<const char*>(pbstr) - kPrefixBytes, kPrefixBytes);
    return byteLength / static_cast<uint32_t>(sizeof(OLECHAR));
}

void SysFreeString(BSTR bstrString) {
    if (bstrString == nullptr)
        return;
    std::free(reinterpret_cast<char*>(bstrString) - kPrefixBytes);
}

}  // namespace tovrel::com
