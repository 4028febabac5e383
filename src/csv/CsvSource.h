// Obtains the CSV text of a run (from a file or from the caller's VARIANT)
// in its 8-bit form under the size limit, and holds the records that the
// record set parses from it. One run at a time uses a source; the stored
// cells that GetCell returns live until the next read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tovrel/platform/Variant.h>

#include "common/ErrorCollector.h"

namespace tovrel {

class CsvSource {
public:
    static constexpr unsigned long long kMaxFileSize = 19922944;  // 19 MiB

    // What ReadData knows of its text before reading it: to be measured
    // there, or already measured over kMaxFileSize by whoever held the
    // caller's text (which is then not copied, and ReadData gets an empty
    // VARIANT).
    enum class DataSize { kToMeasure, kOverLimit };
    // True for a string, a string by reference or a string array whose text
    // is over kMaxFileSize bytes, measured as ReadData measures it (without
    // converting or copying it); false for anything else.
    static bool IsOverLimit(const VARIANT& csvData);

    // Bounds-checked access; null outside the stored records.
    const std::string* GetCell(int recordIndex, int columnIndex) const;
    int RecordCount() const { return static_cast<int>(records_.size()); }

protected:
    // Only a record set, which parses the text, is made. The run's errors
    // go to errors, which must outlive the source.
    explicit CsvSource(ErrorCollector& errors) : errors_(errors) {}

    // The whole file as NUL-terminated text; null, with the reason recorded,
    // when it cannot be read, is over kMaxFileSize bytes or holds a NUL.
    std::unique_ptr<char[]> ReadFileText(const std::u16string& path);
    // The caller's text as code page 932 bytes, each array element with its
    // CR LF; nothing, with the reason recorded, when it is over kMaxFileSize
    // bytes (measured before anything is converted or copied), holds a NUL
    // or is not text.
    std::optional<std::string> ReadDataText(const VARIANT& csvData, DataSize size);

    ErrorCollector& errors_;
    std::vector<std::vector<std::string>> records_;
};

}  // namespace tovrel
