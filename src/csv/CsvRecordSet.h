// Splits the CSV text into records, applies the file-level checks and
// offers the stored records by (record, column).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ErrorCollector.h"
#include "csv/CsvSource.h"
#include "csv/RecordView.h"

namespace tovrel {

class RunContext;

// One run at a time uses a record set.
class CsvRecordSet : public CsvSource {
public:
    static constexpr int kMaxRecords = 10000;
    // Values kept of a record when the form's column count is not known (a
    // text parsed alone): no form has nearly as many columns.
    static constexpr size_t kMaxValuesUnknownForm = 4096;

    // The run's errors go to errors, which must outlive the record set.
    explicit CsvRecordSet(ErrorCollector& errors) : CsvSource(errors) {}
    // A reader of the records that `records` has read, for a thread other
    // than the one that reads `records`' own copies: the same cells, copies
    // of its own, its errors to errors. `records` must outlive it and must
    // not read again while it is used; the reader itself is never read into
    // (ReadFile, ReadData, Parse) and shows no records in its view.
    CsvRecordSet(ErrorCollector& errors, const CsvRecordSet& records)
        : CsvSource(errors, records),
          kindCode_(records.kindCode_),
          columnCount_(records.columnCount_),
          wide_(records.wide_) {}

    // Both read the whole CSV text and parse it. True when it was parsed
    // without a file-level error, or the job was cancelled while parsing;
    // false with the reason in the error collector. A text over
    // kMaxFileSize bytes (in-memory text measured as its code page 932 size,
    // each array element with its CR LF) fails with HCD6063E before it is
    // read or copied; a text holding a NUL fails with HCD6023E before any
    // record is checked. job may be null; else it must outlive the call.
    bool ReadFile(const std::u16string& path, const std::u16string& kindCode, int columnCount,
                  const RunContext* job);
    bool ReadData(CsvInput text, const std::u16string& kindCode, int columnCount,
                  const RunContext* job);

    // Splits a copy of a NUL-terminated text into records, in place of any
    // stored before, and checks each as it ends; false on a record-level
    // failure (recorded). Stops, true, once the job is cancelled.
    bool Parse(const char* text, const RunContext* job);
    // Records the noted file-level fault; false when there was one.
    bool CheckFileLevel();
    // Lets the view see the stored records; always true.
    bool CopyRecords();
    // The number of values a stored record had in the text (0 outside the
    // stored records). A record with more values than the form has columns
    // fails the file whatever they are, so only one value more than the
    // form's columns (kMaxValuesUnknownForm without a form) is kept of it:
    // ColumnCount and the cells then show fewer.
    size_t ValueCount(int recordIndex) const;
    // Valid while the record set lives; sees no record until CopyRecords.
    RecordView* View() { return &generic_; }

    // Ends a value (trimmed, then cleared) and, at endOfRecord, the record.
    [[nodiscard]] bool ColumnTerm(std::string& value, bool endOfRecord);

protected:
    // What every record of this run must have: the kind code in column 1
    // (code page 932) and the number of columns.
    std::string kindCode_;
    int columnCount_ = 0;

private:
    // Sets both from the arguments of a read.
    void SetRun(const std::u16string& kindCode, int columnCount);
    // The number of values the text read most likely holds.
    size_t ExpectedCells() const;
    // Splits the text read (Text()) as Parse describes.
    bool ParseText(const RunContext* job);
    // ColumnTerm on a value that lies in the text read (inText) or elsewhere.
    bool TermValue(std::string_view value, bool inText, bool endOfRecord);
    // Counts the finished pending record against the limits and notes its
    // first file-level fault; false when the run cannot go on.
    [[nodiscard]] bool ValidateRecord();
    // Stores the checked pending record of more than one column, of which
    // skipped values were not kept.
    bool StoreRecord(size_t skipped);

    RecordView generic_;
    ErrorCollector fileErrors_;
    size_t skipped_ = 0;          // values of the pending record not kept
    std::map<int, size_t> wide_;  // records not kept whole: index -> values in the text
};

}  // namespace tovrel
