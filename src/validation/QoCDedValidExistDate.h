// The "existDate" check: year, month and day cells form a real calendar date.
#pragma once

#include <cstdint>
#include <string>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidExistDate : public QoCDedValidItem {
public:
    QoCDedValidExistDate(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidExistDate() override;

    using QoCDedValidItem::_validate;
    int32_t _validate(const std::string* cell) override;

    // The date in the item's column and the two columns after it.
    int32_t _validateDate();

private:
    std::u16string value_;
    // Scratch texts reused from record to record.
    std::string text_;
    std::u16string wide_;
};

}  // namespace tovrel
