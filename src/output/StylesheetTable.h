// Certificate kind -> stylesheet of the documents of that kind.
// Constant data and pure functions: any thread may use them.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

namespace StylesheetTable {

// The stylesheet path ("/xsl/1.0/CMTEG800-001.xsl" ...); empty for a
// kind outside the table.
std::u16string_view PathOf(std::u16string_view kind);
// The whole processing instruction with the stylesheet base in front of
// the path; empty for a kind outside the table.
std::u16string InstructionOf(std::u16string_view kind);

}  // namespace StylesheetTable

}  // namespace tovrel
