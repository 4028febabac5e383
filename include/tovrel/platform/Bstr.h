// BSTR: a length-prefixed UTF-16 buffer; a null BSTR is the empty text.
#pragma once

#include <string>

#include <tovrel/platform/ComTypes.h>

#ifndef _WIN32  // on Windows the system's OLE Automation has them
TOVREL_COM_BEGIN
// A new BSTR that the caller frees with SysFreeString: a copy of the
// NUL-terminated psz (null for a null psz), or of ui units of strIn (ui NUL
// units for a null strIn). Null when there is no memory.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, uint32_t ui);
// Units in the BSTR, embedded NULs included; 0 for null.
uint32_t SysStringLen(BSTR pbstr);
// Frees a BSTR of SysAllocString*; null is allowed.
void SysFreeString(BSTR bstrString);
TOVREL_COM_END
#endif

namespace tovrel {

// The text of a BSTR (empty for null), including embedded NULs.
std::u16string BstrText(BSTR b);
// A new BSTR with the text, which the caller frees; null when there is no
// memory.
BSTR BstrFromText(const std::u16string& text);

// Owns one BSTR and frees it on every path. out() frees the BSTR held and
// hands out the slot for an [out] BSTR* argument, whose result it then owns.
// One thread at a time uses a holder; it owns its string.
class BstrHolder {
public:
    BstrHolder() = default;
    explicit BstrHolder(BSTR b) : b_(b) {}
    explicit BstrHolder(const std::u16string& text) : b_(BstrFromText(text)) {}
    // A copy of the text: without it a string literal would be taken for a
    // BSTR to own and free.
    explicit BstrHolder(const OLECHAR* text) : b_(SysAllocString(text)) {}
    ~BstrHolder() { SysFreeString(b_); }
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;

    BSTR get() const { return b_; }
    BSTR* out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    std::u16string text() const { return BstrText(b_); }
    // Hands the BSTR to the caller, who frees it from then on.
    BSTR release() {
        BSTR b = b_;
        b_ = nullptr;
        return b;
    }

private:
    BSTR b_ = nullptr;
};

}  // namespace tovrel
