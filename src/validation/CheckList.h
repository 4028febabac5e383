// An ordered list of validation items applied as one unit: to an argument
// (built-in check sets) or to a CSV record (items from the definition file).
// Stops at the first item that reports anything. A list is used by one run
// at a time; the record set given to Initialize is not owned and must
// outlive the list's checks. Every operation records into the run's
// collector passed to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "validation/CheckItem.h"
#include "validation/CheckSetEntry.h"

namespace tovrel {

class DomCursor;
class CsvSource;
class CsvRecordSet;

class CheckList {
public:
    CheckList() = default;

    void Clear();
    // A built-in check set; false (the unexpected error recorded) for a
    // number that names no set.
    bool Initialize(CheckSet set, ErrorCollector& errors);
    // The valid/outer elements below the item element the cursor stands on;
    // the cursor is back on the item element afterwards.
    bool Initialize(int32_t column, DomCursor& cursor, const CsvRecordSet* records,
                    ErrorCollector& errors);
    bool SetUpOuter(DomCursor& cursor, CheckItem& item, const CsvRecordSet* records,
                    ErrorCollector& errors);

    // Errors are recorded at row 99999, column argumentNumber.
    // The first failure, or kNoError when every item passed.
    [[nodiscard]] MessageNo CheckArgument(const std::u16string& value, int32_t argumentNumber,
                                          ErrorCollector& errors);
    [[nodiscard]] MessageNo CheckRecord(const CsvSource* records, int32_t row,
                                        ErrorCollector& errors);

    size_t ItemCount() const { return items_.size(); }
    const CheckItem& Item(size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<CheckItem>> items_;
};

}  // namespace tovrel
