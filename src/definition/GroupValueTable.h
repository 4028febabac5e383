// The columns whose values must agree among the records of one grouping
// code, per certificate kind (column 1 of the record). A run of columns
// forms a group: a difference anywhere in it is reported once, at the
// group's first column.
// Constant data and pure functions: any thread may use them.
#pragma once

#include <span>
#include <string_view>

namespace tovrel {

struct GroupValueEntry {
    std::span<const int> columns;  // 0-based, in table order
};

struct GroupValueRow {
    std::string_view kind;  // 8-bit, compared byte for byte with column 1
    std::span<const GroupValueEntry> entries;
    int valueCount;  // columns over all entries
};

namespace GroupValueTable {

std::span<const GroupValueRow> Rows();
// The first row whose kind equals the text; null for none.
const GroupValueRow* Find(std::string_view kind);

}  // namespace GroupValueTable

}  // namespace tovrel
