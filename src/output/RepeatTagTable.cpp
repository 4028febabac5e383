/*
 * Finds a row only when both kind and version match exactly; ReportNode::SetRunInfo copies the tag
 * out, and AppendRepeatedBlock searches each element's text for it.
 */
#include "output/RepeatTagTable.h"

#include <array>

namespace tovrel {

namespace {

struct Row {
    std::u16string_view kind;
    std::u16string_view version;
    std::u16string_view tag;
};

constexpr std::array<Row, 3> kRows{{
    {u"001", u"1.1", u"<WCE00000>"},
    {u"002", u"1.1", u"<WDE00000>"},
    {u"003", u"1.0", u"<WLB00000>"},
}};

}  // namespace

const std::u16string_view* RepeatTagTable::Find(std::u16string_view kind,
                                                std::u16string_view version) {
    for (const Row& row : kRows) {
        // Kind "001" with version "1.0" finds nothing.
        if (row.kind == kind && row.version == version)
            return &row.tag;
    }
    return nullptr;
}

}  // namespace tovrel
