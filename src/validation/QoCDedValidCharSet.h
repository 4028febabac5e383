// "charSet": a value may hold only the characters of a named class.
#pragma once

#include <string>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidCharSet : public QoCDedValidItem {
public:
    QoCDedValidCharSet(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidCharSet() override;

    int32_t _validate(const std::string* cell) override;
    int32_t _validate(const std::u16string* value) override;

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
