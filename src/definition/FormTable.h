// Certificate kind code -> form code -> grouping flag. The kind code is what
// the caller passes and what column 1 of every record holds; the form code
// names the definition files; the grouping flag says that column 2 of a
// record holds a grouping code.
// Constant data and pure functions: any thread may use them.
#pragma once

#include <span>
#include <string_view>

namespace tovrel {

struct FormTableRow {
    std::u16string_view kind;
    std::u16string_view form;
    int groupingFlag;
};

namespace FormTable {

std::span<const FormTableRow> Rows();
// Exact comparison; null when no row matches.
const FormTableRow* FindByKind(std::u16string_view kind);
const FormTableRow* FindByForm(std::u16string_view form);
// The flag of the row whose form code equals formCode; 0 for none.
int GroupingFlagOf(std::u16string_view formCode);

}  // namespace FormTable

}  // namespace tovrel
