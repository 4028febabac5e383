// The "duplicate" checks over era-year pairs of one record: "GYY" (the pairs'
// western years stand pairwise in the relation of the conditions word) and
// "GYY2" (two pairs hold the same numbers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class DuplicateCheck : public CheckItem {
public:
    DuplicateCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestColumns() override;

    // HCD6000E (logged) for a column list longer than the record has
    // columns: every pair is compared with every other.
    [[nodiscard]] MessageNo TestEraYear();
    [[nodiscard]] MessageNo TestEraYearPairsOfTwo();

private:
    std::u16string value_;
    std::vector<std::string> years_;  // western year of each pair, reused per record
};

}  // namespace tovrel
