// One check attached to a CSV column or to an interface argument, and the
// factory that turns a keyword into an item. Results everywhere: kNoError
// passed, HCD6000E the unexpected error, any other value the message of the
// failure.
//
// Kinds override the three tests only: TestCell (a stored cell), TestValue
// (an argument's or a converted cell's text) and TestColumns (several
// columns of a record at once).
//
// An item (with its outer items) is used by one run at a time. The record
// set given to SetRecordSet is not owned and must outlive the item's checks.
// Every check records into the run's collector passed to it; the kinds'
// tests reach that collector through Errors() while the check runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "validation/EraTable.h"

namespace tovrel {

class CsvSource;
class CsvRecordSet;

class CheckItem {
public:
    CheckItem(int32_t column, MessageNo messageNo);
    virtual ~CheckItem() = default;
    CheckItem(const CheckItem&) = delete;
    CheckItem& operator=(const CheckItem&) = delete;

    // A null text is missing (as opposed to empty): unexpected error, nothing.
    static std::unique_ptr<CheckItem> Create(int32_t column, const char16_t* keyword,
                                             const char16_t* value, const char16_t* min,
                                             const char16_t* max, MessageNo messageNo,
                                             ErrorCollector& errors);

    void SetRecordSet(const CsvRecordSet* records);
    // Space-separated 1-based numbers, stored 0-based. Throws
    // std::invalid_argument / std::out_of_range like std::stol on a bad piece.
    void SetCheckColumns(const std::u16string& text);
    void SetCheckColumns2(const std::u16string& text);
    void SetErrPos(const std::u16string& text);
    void SetConditions(const std::u16string& text);
    void SetErrSet(const std::u16string& text);
    void AddOuter(std::unique_ptr<CheckItem> item);
    // The attributes a definition wrote on the check (name, value; UTF-16),
    // kept for those who describe the definition.
    using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;
    void SetWrittenAttributes(Attributes attributes) { attributes_ = std::move(attributes); }

    // Argument check; errors are recorded at (row, column).
    [[nodiscard]] MessageNo CheckArgument(const std::u16string& value, int32_t row, int32_t column,
                                          ErrorCollector& errors);
    // Check of one CSV record (0-based row); errors are recorded at the
    // record's 1-based position.
    [[nodiscard]] MessageNo CheckRecord(const CsvSource* records, int32_t row,
                                        ErrorCollector& errors);
    // As an outer item of an argument check: kNoError when the value meets
    // the precondition, so that the item it belongs to applies.
    [[nodiscard]] MessageNo PreconditionHolds(const std::u16string& value, ErrorCollector& errors);
    // As an outer item of a record check; records nothing of its own.
    [[nodiscard]] MessageNo PreconditionHolds(const CsvSource* records, int32_t row,
                                              ErrorCollector& errors);
    // The kind's test of one code page 932 cell (null: missing).
    [[nodiscard]] virtual MessageNo TestCell(const std::string* cell);
    // The kind's test of a UTF-16 value (null: missing).
    [[nodiscard]] virtual MessageNo TestValue(const std::u16string* value);
    // The kind's multi-column test over the current row.
    [[nodiscard]] virtual MessageNo TestColumns();

    int32_t Column() const { return column_; }
    // The keyword the item was made from ("length").
    const std::u16string& Keyword() const { return keyword_; }
    const Attributes& WrittenAttributes() const { return attributes_; }
    // The codes a failure of the item may report (the unexpected error
    // aside): its configured message, else its kind's own.
    std::vector<MessageNo> ReportedCodes() const;
    // The message a failure reports in place of the kind's own; kNoError
    // when the kind's own is reported.
    MessageNo ConfiguredMessage() const { return messageNo_; }
    const std::vector<int32_t>& CheckColumns() const { return checkColumns_; }
    const std::vector<int32_t>& CheckColumns2() const { return checkColumns2_; }
    const std::vector<int32_t>& ErrPos() const { return errpos_; }
    bool ErrSet() const { return errset_; }
    const std::vector<std::unique_ptr<CheckItem>>& Outers() const { return outers_; }

protected:
    // The collector of the check in progress (set when a check starts).
    ErrorCollector& Errors() const { return *errors_; }
    void ReportError(int32_t column, MessageNo result);
    bool HasPriorError() const;
    // Byte-wise comparison under the conditions word; logs and throws
    // std::runtime_error for an unknown word.
    bool CompareStr(const std::string& left, const std::string& right) const;
    // The current row's text at a column (the record set's GetColumnValue); the empty
    // text when there is none.
    const std::string& CellText(int32_t column) const;

    std::string GetGYYStr(int32_t eraColumn, int32_t yearColumn) const {
        return EraTable::GYYText(CellText(eraColumn), CellText(yearColumn));
    }
    std::string GetGYYMMDDStr(int32_t eraColumn, int32_t yearColumn, int32_t monthColumn,
                              int32_t dayColumn) const {
        return EraTable::GYYMMDDText(CellText(eraColumn), CellText(yearColumn),
                                     CellText(monthColumn), CellText(dayColumn));
    }
    std::string GetMMDDStr(int32_t monthColumn, int32_t dayColumn) const {
        return EraTable::MMDDText(CellText(monthColumn), CellText(dayColumn));
    }
    std::string ConvGYYToYYYY(int32_t eraColumn, int32_t yearColumn) const {
        return EraTable::ConvGYYToYYYY(CellText(eraColumn), CellText(yearColumn),
                                       "CheckItem::ConvGYYToYYYY");
    }
    // The code page 932 cell as UTF-16, converted into buffers of the item's
    // own, so that checking a record allocates nothing once they have grown
    // to the longest cell. Valid until the next call on the item.
    const std::u16string& Wide(std::string_view cell);

    int32_t column_;
    int32_t row_ = 0;
    // The collector of the check in progress, as its caller passed it.
    ErrorCollector* errors_ = nullptr;
    std::vector<std::unique_ptr<CheckItem>> outers_;
    const CsvRecordSet* records_ = nullptr;
    std::vector<int32_t> checkColumns_;
    std::vector<int32_t> checkColumns2_;
    std::vector<int32_t> errpos_;
    std::u16string conditions_;
    MessageNo messageNo_;
    bool errset_ = false;

private:
    // Wide's last conversion, reused while the same bytes come again (a
    // column often holds one value in many records). An item is used by one
    // run at a time; buffers kept per thread instead would be destroyed at
    // thread exit, which the Windows runtime does after it has freed the
    // thread's storage.
    std::string wideSource_;
    std::u16string wide_;
    bool wideValid_ = false;
    std::u16string keyword_;
    Attributes attributes_;
};

}  // namespace tovrel
