// The names a validation definition gives its CSV columns, for people: the
// headings of a report and the column names of the tool's text output. A
// name lives in the `label` attribute of the column's `item`, which the
// component's own loading and every check leave alone, so a definition
// with labels checks exactly as the same definition without them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tovrel {

namespace ColumnLabels {

// The label of each CSV column that the validation definition at vldPath gives (attribute `label`
// of its item), by column number (1-based), as UTF-8; an item without a label gives its id. Empty
// when the file cannot be read or parsed. Records nothing in any run's errors; safe to call from
// several threads at once.
std::map<int32_t, std::string> Read(const std::u16string& vldPath);
// The same labels of a validation definition's bytes, as a run read them.
std::map<int32_t, std::string> Of(const std::string& vldBytes);

}  // namespace ColumnLabels

}  // namespace tovrel
