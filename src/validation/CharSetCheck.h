// "charSet": a value may hold only the characters of a named class.
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class CharSetCheck : public CheckItem {
public:
    CharSetCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;

    enum class CharClass {
        Unknown,
        LatinString,
        AlphaNumeric,
        Numeral,
        NonNegativeInteger,
        Integer
    };

private:
    static CharClass ClassOf(const std::u16string& name);

    std::u16string className_;
    CharClass class_;  // className_ resolved once
};

}  // namespace tovrel
