// "klvString": a value may hold only characters that the filing service
// accepts (KlvCharRange).
#pragma once

#include <string>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidKlvstring : public QoCDedValidItem {
public:
    QoCDedValidKlvstring(int32_t column, int32_t messageNo);
    ~QoCDedValidKlvstring() override;

    int32_t _validate(const std::string* cell) override;
    int32_t _validate(const std::u16string* value) override;

private:
    int32_t Refused() const;
};

}  // namespace tovrel
