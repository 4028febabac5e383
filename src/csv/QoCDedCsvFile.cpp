/*
 * Reads a run's CSV text from a file or a VARIANT and drives the steps that derived classes
 * supply. ReadFile and ReadData both store the kind code and column count first, build one
 * NUL-terminated text, pass it to Parse and, unless the job was cancelled, finish with
 * ValidateCsv. File bytes go through as they are, while VARIANT text is converted to code page
 * 932. The steps defined here only return false or null, so a class that does not override Parse
 * cannot complete a read.
 */
#include "csv/QoCDedCsvFile.h"

#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "common/QoCDedCommon.h"
#include "common/Unexpected.h"
#include "component/ConvJob.h"
#include "platform/Bstr.h"
#include "platform/CodePage932.h"
#include "platform/ReadableFile.h"

namespace tovrel {

namespace {

constexpr const char* kReadFile = "QoCDedCsvFile::ReadFile";
constexpr const char* kReadData = "QoCDedCsvFile::ReadData";
constexpr int32_t kFileTooLarge = 55;  // HCD6063E

// Without a job the run counts as not cancelled.
bool IsCancelled(const ConvJob* job) {
    return job != nullptr && job->IsCancelled();
}

// A UTF-16 text up to its first NUL, as the zero-terminated conversions see it.
std::u16string_view UpToNul(const char16_t* text, size_t length) {
    const std::u16string_view whole(text, length);
    // Without a NUL, find gives npos and substr keeps the whole text; five elements "ab", NUL,
    // "cd" give "ab".
    return whole.substr(0, whole.find(u'\0'));
}

// Every element of a one-dimensional string array as one line ending in
// CR LF; a null element is an empty line. An array whose bounds or data
// cannot be reached gives no text.
void AppendArrayLines(SAFEARRAY* array, std::string& text) {
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return;
    // Declared once access has succeeded, so the array is released on return and also when a
    // conversion throws.
    struct Unaccess {
        SAFEARRAY* array;
        ~Unaccess() { SafeArrayUnaccessData(array); }
    } unaccess{array};
    if (data == nullptr)
        return;

    const BSTR* elements = static_cast<const BSTR*>(data);
    std::string line;
    // Both bounds are inclusive: 1 to 3 gives 3 elements, and an empty array, with upper one below
    // lower, gives 0. The 64-bit type keeps the sum from overflowing LONG. The data pointer
    // addresses the first element whatever lower is, so i starts at 0.
    const int64_t count = static_cast<int64_t>(upper) - lower + 1;
    for (int64_t i = 0; i < count; ++i) {
        const BSTR element = elements[i];
        if (element != nullptr) {
            CodePage932::ToAnsi(UpToNul(element, SysStringLen(element)), line);
            text += line;
        }
        text += "\r\n";
    }
}

// Frees what the converted VARIANT owns on every path.
class VariantHolder {
public:
    // VariantChangeType clears its target before writing, so the value must be a valid empty
    // VARIANT first; VariantClear can then run even when the conversion failed.
    VariantHolder() { VariantInit(&value_); }
    ~VariantHolder() { VariantClear(&value_); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

}  // namespace

bool QoCDedCsvFile::ReadFile(const std::u16string& path, const std::u16string& kindCode,
                             int columnCount, const ConvJob* job) {
    try {
        kindCode_ = QoCDedCommon::ConvToAnsi(kindCode);
        columnCount_ = columnCount;

        // Outlives the block below, in which the file object ends, so that object is gone before
        // Parse runs.
        std::unique_ptr<char[]> buffer;
        {
            const std::optional<ReadableFile> file = ReadableFile::Open(path);
            if (!file) {
                TOVREL_UNEXPECTED(kReadFile);
                return false;
            }
            const std::optional<uint64_t> size = file->Size();
            if (!size) {
                TOVREL_UNEXPECTED(kReadFile);
                return false;
            }
            if (*size > kMaxFileSize) {
                QoCValidResult::GetInstance().AddError(kFileTooLarge, 0, 0);
                return false;
            }
            try {
                buffer = std::make_unique_for_overwrite<char[]>(*size + 1);
            } catch (const std::bad_alloc&) {
                TOVREL_UNEXPECTED_MSG(kReadFile, logmsg::kAllocFailed);
                return false;
            }
            const std::optional<size_t> read = file->Read(buffer.get(), *size);
            if (!read) {
                TOVREL_UNEXPECTED(kReadFile);
                return false;
            }
            buffer[*read] = '\0';  // a file that shrank meanwhile ends early
        }

        if (!Parse(buffer.get(), job))
            return false;
        // Cancellation is no failure: the run ends true with ValidateCsv skipped.
        if (IsCancelled(job))
            return true;
        // The text is freed before ValidateCsv, which must therefore not use pointers into it.
        buffer.reset();
        return ValidateCsv();
    } catch (...) {
        TOVREL_UNEXPECTED(kReadFile);
        return false;
    }
}

bool QoCDedCsvFile::ReadData(const VARIANT& csvData, const std::u16string& kindCode,
                             int columnCount, const ConvJob* job) {
    try {
        kindCode_ = QoCDedCommon::ConvToAnsi(kindCode);
        columnCount_ = columnCount;

        std::string text;
        // Tested first and for equality, since an array of BSTR also has the VT_BSTR bit that the
        // next branch looks for.
        if (csvData.vt == (VT_ARRAY | VT_BSTR)) {
            AppendArrayLines(csvData.parray, text);
        } else if ((csvData.vt & VT_BSTR) != 0) {
            VariantHolder converted;
            if (FAILED(VariantChangeType(converted.get(), &csvData, 0, VT_BSTR))) {
                TOVREL_UNEXPECTED(kReadData);
                return false;
            }
            const BSTR value = converted.get()->bstrVal;
            // A null BSTR stands for an empty string, so text stays empty and is still parsed.
            if (value != nullptr)
                CodePage932::ToAnsi(UpToNul(value, SysStringLen(value)), text);
        } else {
            TOVREL_UNEXPECTED(kReadData);
            return false;
        }

        if (!Parse(text.c_str(), job))
            return false;
        if (IsCancelled(job))
            return true;
        return ValidateCsv();
    } catch (...) {
        TOVREL_UNEXPECTED(kReadData);
        return false;
    }
}

bool QoCDedCsvFile::Parse(const char* /*text*/, const ConvJob* /*job*/) {
    return false;
}

bool QoCDedCsvFile::ValidateRecord(const std::vector<std::string>& /*record*/) {
    return false;
}

bool QoCDedCsvFile::ValidateCsv() {
    return false;
}

bool QoCDedCsvFile::CopyRecords() {
    return false;
}

QoCDedGeneric* QoCDedCsvFile::GetGenericReport() {
    return nullptr;
}

const std::string* QoCDedCsvFile::GetColumnValue(int /*recordIndex*/, int /*columnIndex*/) const {
    return nullptr;
}

// The pointer leads into records_ itself and holds only while that record is unchanged. The column
// is checked against this record's own size, as records may differ in length.
const std::string* QoCDedCsvFile::GetCell(int recordIndex, int columnIndex) const {
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= records_.size())
        return nullptr;
    const std::vector<std::string>& record = records_[static_cast<size_t>(recordIndex)];
    if (columnIndex < 0 || static_cast<size_t>(columnIndex) >= record.size())
        return nullptr;
    return &record[static_cast<size_t>(columnIndex)];
}

}  // namespace tovrel
