// Per certificate kind (column 1 of a record): the certificate's name and
// the columns that fill the result line and the producer name.
// Constant data and pure functions: any thread may use them.
#pragma once

#include <string_view>

namespace tovrel {

struct ResultLineRow {
    std::string_view kind;  // column 1, compared byte for byte
    std::u16string_view certificateName;
    int field2Column;        // 0-based
    int field2SecondColumn;  // 0-based, -1 when none; joined with "-"
    int field3Column;        // 0-based
    int producerColumn;      // 0-based
};

namespace ResultLineTable {

// Null for a kind outside the table.
const ResultLineRow* Find(std::string_view kind);

}  // namespace ResultLineTable

}  // namespace tovrel
