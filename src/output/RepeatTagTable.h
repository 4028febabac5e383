// Certificate kind and form version -> the open tag of the block that a
// later record of a grouped document adds (kinds "001" to "003").
// Constant data and pure functions: any thread may use them.
#pragma once

#include <string_view>

namespace tovrel {

namespace RepeatTagTable {

// Null when the kind and version are not in the table.
const std::u16string_view* Find(std::u16string_view kind, std::u16string_view version);

}  // namespace RepeatTagTable

}  // namespace tovrel
