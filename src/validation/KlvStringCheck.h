// "klvString": a value may hold only characters that the filing service
// accepts (KlvCharRange).
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class KlvStringCheck : public CheckItem {
public:
    KlvStringCheck(int32_t column, MessageNo messageNo);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;

private:
    [[nodiscard]] MessageNo Refused() const;
};

}  // namespace tovrel
