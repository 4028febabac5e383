// "exist": a value, or one of several cells of a record, must not be empty.
#pragma once

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidExist : public QoCDedValidItem {
public:
    QoCDedValidExist(int32_t column, int32_t messageNo);
    ~QoCDedValidExist() override;

    int32_t _validate(const std::string* cell) override;
    int32_t _validate(const std::u16string* value) override;
    int32_t _validates() override;

private:
    int32_t EmptyResult() const;
};

}  // namespace tovrel
