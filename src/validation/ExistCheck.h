// "exist": a value, or one of several cells of a record, must not be empty.
#pragma once

#include "validation/CheckItem.h"

namespace tovrel {

class ExistCheck : public CheckItem {
public:
    ExistCheck(int32_t column, int32_t messageNo);
    ~ExistCheck() override;

    int32_t TestCell(const std::string* cell) override;
    int32_t TestValue(const std::u16string* value) override;
    int32_t TestColumns() override;

private:
    int32_t EmptyResult() const;
};

}  // namespace tovrel
