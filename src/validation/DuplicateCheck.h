// The "duplicate" checks over era-year pairs of one record: "GYY" (the pairs'
// western years stand pairwise in the relation of the conditions word) and
// "GYY2" (two pairs hold the same numbers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "validation/CheckItem.h"

namespace tovrel {

class DuplicateCheck : public CheckItem {
public:
    DuplicateCheck(int32_t column, int32_t messageNo, const std::u16string& value);
    ~DuplicateCheck() override;

    int32_t TestColumns() override;

    int32_t TestEraYear();
    int32_t TestEraYearPairsOfTwo();

private:
    std::u16string value_;
    std::vector<std::string> years_;  // western year of each pair, reused per record
};

}  // namespace tovrel
