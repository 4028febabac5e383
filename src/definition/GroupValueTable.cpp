/*
 * Holds constant lists of CSV columns for the kinds 001 to 004 and finds a kind's row by exact
 * comparison. The data is built in three layers: arrays of columns, an array of entries that
 * gathers them for one kind, and the row that ties those entries to the kind's code. The number in
 * a column array's name is its first column counted from 1, so it is one more than the first value
 * stored.
 */
#include "definition/GroupValueTable.h"

#include <array>

namespace tovrel {

namespace {

// 0-based columns; the 1-based numbers are in the comments.
constexpr std::array<int, 1> k001c49{48};
constexpr std::array<int, 1> k001c50{49};
constexpr std::array<int, 3> k001c63{62, 63, 64};  // [63, 64, 65]
constexpr std::array<int, 1> k001c7{6};
constexpr std::array<GroupValueEntry, 4> k001{{{k001c49}, {k001c50}, {k001c63}, {k001c7}}};

constexpr std::array<int, 1> k002c22{21};
constexpr std::array<int, 1> k002c23{22};
constexpr std::array<int, 3> k002c19{18, 19, 20};  // [19, 20, 21]
constexpr std::array<int, 1> k002c5{4};
constexpr std::array<GroupValueEntry, 4> k002{{{k002c22}, {k002c23}, {k002c19}, {k002c5}}};

constexpr std::array<int, 1> k003c4{3};
constexpr std::array<GroupValueEntry, 1> k003{{{k003c4}}};

constexpr std::array<int, 1> k004c3{2};
constexpr std::array<int, 1> k004c4{3};
constexpr std::array<int, 4> k004c8{7, 8, 9, 10};  // [8, 9, 10, 11]
constexpr std::array<int, 1> k004c5{4};
constexpr std::array<int, 1> k004c6{5};
constexpr std::array<int, 1> k004c7{6};
constexpr std::array<int, 1> k004c12{11};
constexpr std::array<int, 1> k004c13{12};
constexpr std::array<int, 1> k004c14{13};
constexpr std::array<int, 1> k004c15{14};
constexpr std::array<int, 1> k004c16{15};
constexpr std::array<GroupValueEntry, 11> k004{{{k004c3},
                                                {k004c4},
                                                {k004c8},
                                                {k004c5},
                                                {k004c6},
                                                {k004c7},
                                                {k004c12},
                                                {k004c13},
                                                {k004c14},
                                                {k004c15},
                                                {k004c16}}};

// The last number of a row equals the count of columns over all its entries: for 004, ten entries
// of one column and one of four make 14. A column added or removed above changes that count, so
// the two must be kept in step.
constexpr std::array<GroupValueRow, 4> kRows{{
    {"001", k001, 6},
    {"002", k002, 6},
    {"003", k003, 1},
    {"004", k004, 14},
}};

}  // namespace

std::span<const GroupValueRow> GroupValueTable::Rows() {
    return kRows;
}

const GroupValueRow* GroupValueTable::Find(std::string_view kind) {
    for (const GroupValueRow& row : kRows)
        if (row.kind == kind)
            return &row;
    // Kinds 005 and 006 have no row here, so they give null just as an unknown code does.
    return nullptr;
}

}  // namespace tovrel
