// "exist": a value, or one of several cells of a record, must not be empty.
#pragma once

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ExistCheck : public CheckItem {
public:
    ExistCheck(int32_t column, MessageNo messageNo);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;
    [[nodiscard]] MessageNo TestColumns() override;

private:
    [[nodiscard]] MessageNo EmptyResult() const;
};

}  // namespace tovrel
