// Column 1 of a CSV text's first record, the certificate kind every record
// of a file must carry, for a run that leaves --kind out. Blank lines and
// lines of one value are skipped, as the component skips them; a quoted
// value loses its quotes.
//
// Pure functions, and one that reads the start of a file; any thread.
#pragma once

#include <optional>
#include <string>

namespace tovrel::cli {

namespace FirstRecord {

// The bytes of the first record's column 1 (code page 932, trimmed of
// blanks); empty when the text holds no record.
std::string KindOf(const std::string& ansi);
// The start of a file, enough for its first records; nothing when it
// cannot be read.
std::optional<std::string> StartOf(const std::string& path);

}  // namespace FirstRecord

}  // namespace tovrel::cli
