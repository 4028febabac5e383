// The "duplicate" checks over era-year pairs of one record: "GYY" (the pairs'
// western years stand pairwise in the relation of the conditions word) and
// "GYY2" (two pairs hold the same numbers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidDuplicate : public QoCDedValidItem {
public:
    QoCDedValidDuplicate(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidDuplicate() override;

    using QoCDedValidItem::_validate;
    int32_t _validates() override;

    int32_t _validatesGYY();
    int32_t _validatesGYY2();

private:
    std::u16string value_;
    std::vector<std::string> years_;  // western year of each pair, reused per record
};

}  // namespace tovrel
