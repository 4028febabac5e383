/*
 * Tells ReportNode::KeyAndResultLine, for each certificate kind, the document name and the columns
 * that hold the result fields and the producer.
 */
#include "output/ResultLineTable.h"

#include <array>

namespace tovrel {

namespace {

// Columns as the certificates number them (1-based), stored 0-based.
constexpr int C(int oneBased) {
    return oneBased - 1;
}

// A -1 means that field2 has one part; kind "002" joins two columns with a hyphen.
constexpr std::array<ResultLineRow, 6> kRows{{
    {"001", u"生命保険料控除証明書", C(4), -1, C(7), C(49)},
    {"002", u"地震保険料控除証明書", C(3), C(4), C(5), C(22)},
    {"003", u"寄附金受領証明書", C(3), -1, C(4), C(8)},
    {"004", u"寄附金控除に関する証明書", C(21), -1, C(3), C(6)},
    {"005", u"国民年金保険料等控除証明書", C(6), -1, C(7), C(224)},
    {"006", u"小規模企業共済等掛金控除証明書", C(7), -1, C(5), C(53)},
}};

}  // namespace

const ResultLineRow* ResultLineTable::Find(std::string_view kind) {
    for (const ResultLineRow& row : kRows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

}  // namespace tovrel
