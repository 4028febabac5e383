// An ordered list of validation items applied as one unit: to an argument
// (built-in check sets) or to a CSV record (items from the definition file).
// Stops at the first item that reports anything.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "validation/CheckSetEntry.h"
#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCXDom;
class QoCDedCsvFile;
class QoCDedCsvDedReport;

class QoCDedValidator {
public:
    QoCDedValidator() = default;
    virtual ~QoCDedValidator() = default;

    void Clear();
    // A built-in check set; false (the unexpected error recorded) for a
    // number that names no set.
    bool Initialize(CheckSet set);
    // The valid/outer elements below the item element the cursor stands on;
    // the cursor is back on the item element afterwards.
    bool Initialize(int32_t column, QoCXDom& cursor, const QoCDedCsvDedReport* report);
    bool SetUpOuter(QoCXDom& cursor, QoCDedValidItem& item, const QoCDedCsvDedReport* report);

    // Errors are recorded at row 99999, column argumentNumber.
    int32_t Validate(const std::u16string& value, int32_t reserved, int32_t argumentNumber);
    int32_t ValidateCsv(const QoCDedCsvFile* records, int32_t row);

    size_t ItemCount() const { return items_.size(); }
    const QoCDedValidItem& Item(size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<QoCDedValidItem>> items_;
};

}  // namespace tovrel
