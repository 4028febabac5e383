// The "existDate" check: year, month and day cells form a real calendar date.
#pragma once

#include <cstdint>
#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ExistDateCheck : public CheckItem {
public:
    ExistDateCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;

    // The date in the item's column and the two columns after it.
    [[nodiscard]] MessageNo TestDate();

private:
    std::u16string value_;
    // Scratch texts reused from record to record.
    std::string text_;
    std::u16string wide_;
};

}  // namespace tovrel
