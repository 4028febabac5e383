// Obtains the CSV text of a run (from a file or from the caller's VARIANT)
// in its 8-bit form and hands it to the record parser.
#pragma once

#include <string>
#include <vector>

#include "platform/Variant.h"

namespace tovrel {

class RunContext;
class RecordView;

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

    CsvSource() = default;
    virtual ~CsvSource() = default;

    // Both read the whole CSV text and parse it. True when it was parsed
    // without a file-level error, or the job was cancelled while parsing;
    // false with the reason in the error collector. A text over
    // kMaxFileSize bytes (in-memory text measured as its code page 932 size,
    // each array element with its CR LF) fails with HCD6063E before it is
    // read or copied; a text holding a NUL fails with HCD6023E before any
    // record is checked.
    bool ReadFile(const std::u16string& path, const std::u16string& kindCode, int columnCount,
                  const RunContext* job);
    bool ReadData(const VARIANT& csvData, const std::u16string& kindCode, int columnCount,
                  const RunContext* job, DataSize size = DataSize::kToMeasure);

    virtual bool Parse(const char* text, const RunContext* job);
    virtual bool ValidateRecord(const std::vector<std::string>& record);
    virtual bool CheckFileLevel();
    virtual bool CopyRecords();
    virtual RecordView* View();
    virtual const std::string* GetColumnValue(int recordIndex, int columnIndex) const;

    // Bounds-checked access; null outside the stored records.
    const std::string* GetCell(int recordIndex, int columnIndex) const;
    int RecordCount() const { return static_cast<int>(records_.size()); }

protected:
    std::vector<std::vector<std::string>> records_;
    std::string kindCode_;
    int columnCount_ = 0;
};

}  // namespace tovrel
