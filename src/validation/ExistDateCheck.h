// The "existDate" check: year, month and day cells form a real calendar date.
#pragma once

#include <cstdint>
#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

class ExistDateCheck : public CheckItem {
public:
    ExistDateCheck(int32_t column, int32_t messageNo, const std::u16string& value);
    ~ExistDateCheck() override;

    int32_t TestCell(const std::string* cell) override;

    // The date in the item's column and the two columns after it.
    int32_t TestDate();

private:
    std::u16string value_;
    // Scratch texts reused from record to record.
    std::string text_;
    std::u16string wide_;
};

}  // namespace tovrel
