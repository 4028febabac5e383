/*
 * Searches a constant table of six rows by kind or by form code. The rows are static, so a pointer
 * or span handed out stays valid.
 */
#include "definition/FormTable.h"

#include <array>

namespace tovrel {

namespace {

constexpr std::array<FormTableRow, 6> kRows{{
    {u"001", u"TEG800", 1},
    {u"002", u"TEG810", 1},
    {u"003", u"TEG822", 1},
    {u"004", u"TEG830", 1},
    {u"005", u"TEG840", 0},
    {u"006", u"TEG850", 0},
}};

}  // namespace

std::span<const FormTableRow> FormTable::Rows() {
    return kRows;
}

const FormTableRow* FormTable::FindByKind(std::u16string_view kind) {
    for (const FormTableRow& row : kRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

const FormTableRow* FormTable::FindByForm(std::u16string_view form) {
    for (const FormTableRow& row : kRows)
        if (row.form == form)
            return &row;
    return nullptr;
}

int FormTable::GroupingFlagOf(std::u16string_view formCode) {
    const FormTableRow* row = FindByForm(formCode);
    // A result of 0 has two sources: TEG840 has that flag in its row, and an unknown code gets it
    // for want of a row.
    return row != nullptr ? row->groupingFlag : 0;
}

}  // namespace tovrel
