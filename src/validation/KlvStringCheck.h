// "klvString": a value may hold only characters that the filing service
// accepts (KlvCharRange).
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

class KlvStringCheck : public CheckItem {
public:
    KlvStringCheck(int32_t column, int32_t messageNo);
    ~KlvStringCheck() override;

    int32_t TestCell(const std::string* cell) override;
    int32_t TestValue(const std::u16string* value) override;

private:
    int32_t Refused() const;
};

}  // namespace tovrel
