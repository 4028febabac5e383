#include "component/ComCsvData.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <tovrel/platform/Bstr.h>

namespace tovrel::ComCsvData {

namespace {

// How deep a VARIANT by reference to a VARIANT is followed to the text.
constexpr int kMaxReferenceDepth = 16;

std::u16string_view StringText(BSTR text) {
    return text != nullptr ? std::u16string_view(FromOle(text), SysStringLen(text))
                           : std::u16string_view();
}

// The elements of a one-dimensional string array, or none when its bounds
// or data cannot be reached (the text then stays empty).
class ArrayLines {
public:
    explicit ArrayLines(SAFEARRAY* array) : array_(array) {
        LONG lower = 0;
        LONG upper = 0;
        if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
            FAILED(SafeArrayGetUBound(array, 1, &upper)))
            return;
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, &data)))
            return;
        accessed_ = true;
        if (data == nullptr)
            return;
        elements_ = static_cast<const BSTR*>(data);
        count_ = static_cast<int64_t>(upper) - lower + 1;
    }
    ~ArrayLines() {
        if (accessed_)
            SafeArrayUnaccessData(array_);
    }
    ArrayLines(const ArrayLines&) = delete;
    ArrayLines& operator=(const ArrayLines&) = delete;

    // Every element as one line; a null element is an empty line.
    std::vector<std::u16string_view> Lines() const {
        std::vector<std::u16string_view> lines;
        lines.reserve(static_cast<size_t>(count_));
        for (int64_t i = 0; i < count_; ++i)
            lines.push_back(StringText(elements_[i]));
        return lines;
    }

private:
    SAFEARRAY* array_;
    bool accessed_ = false;
    const BSTR* elements_ = nullptr;
    int64_t count_ = 0;
};

// The caller's string itself, for a string held directly or by reference,
// so that it is measured before anything is copied; null for other types.
const BSTR* DirectString(const VARIANT& data) {
    if (data.vt == VT_BSTR)
        return &data.bstrVal;
    if (data.vt == (VT_BSTR | VT_BYREF))
        return data.pbstrVal;
    return nullptr;
}

}  // namespace

bool IsOverLimit(const VARIANT& csvData) {
    CsvInput::Measure measure;
    if (csvData.vt == (VT_ARRAY | VT_BSTR)) {
        const ArrayLines lines(csvData.parray);
        for (const std::u16string_view line : lines.Lines()) {
            if (measure.TooLarge())
                break;
            measure.Add(line);
            measure.size += 2;  // its CR LF
        }
    } else if (const BSTR* direct = DirectString(csvData)) {
        measure.Add(StringText(*direct));
    }
    return measure.TooLarge();
}

CsvInput TextOf(const VARIANT& data) {
    try {
        const VARIANT* value = &data;
        for (int depth = 0; value->vt == (VT_VARIANT | VT_BYREF) && depth < kMaxReferenceDepth;
             ++depth) {
            if (value->pvarVal == nullptr)
                return CsvInput();
            value = value->pvarVal;
        }
        const VARIANT& csvData = *value;
        if (csvData.vt == (VT_BSTR | VT_BYREF))
            return CsvInput::FromWide(
                StringText(csvData.pbstrVal != nullptr ? *csvData.pbstrVal : nullptr));
        if ((csvData.vt & VT_BYREF) != 0)
            return CsvInput();  // no other reference is text
        if (csvData.vt == (VT_ARRAY | VT_BSTR))
            return CsvInput::FromWideLines(ArrayLines(csvData.parray).Lines());
        if (const BSTR* direct = DirectString(csvData))
            return CsvInput::FromWide(StringText(*direct));
        if ((csvData.vt & VT_BSTR) != 0) {
            VariantHolder converted;
            // Some system headers take the source as non-const; it is only read.
            if (SUCCEEDED(
                    VariantChangeType(converted.get(), const_cast<VARIANT*>(&csvData), 0, VT_BSTR)))
                return CsvInput::FromWide(StringText(converted.get()->bstrVal));
        }
    } catch (...) {
        // No memory for the text: reported as what is not text.
    }
    return CsvInput();
}

}  // namespace tovrel::ComCsvData
