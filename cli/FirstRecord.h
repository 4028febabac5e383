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

// How the kind of a file whose first record's column 1 is no kind was
// found all the same: the mistake of saving that hid it.
enum class KindClue {
    kByteOrderMark,  // column 1 behind the bytes EF BB BF
    kHeaderRow,      // column 1 of the record after a header row
    kZerosDropped,   // "5" for "005"
    kTabSeparated,   // the first field of a line of tabs
};

struct LikelyKind {
    std::string kind;  // a kind of the form table
    KindClue clue;
    std::string seen;  // code page 932: the header's column 1, the "5", or the line's start
};

namespace FirstRecord {

// The bytes of the first record's column 1 (code page 932, trimmed of
// blanks); empty when the text holds no record.
std::string KindOf(const std::string& ansi);
// The kind a clerk meant when column 1 of the first record is none: the
// file saved with a byte order mark, with a header row, with the zeros of
// the kind dropped, or tab-separated; nothing when none of these shows.
std::optional<LikelyKind> LikelyKindOf(const std::string& ansi);
// The start of a file, enough for its first records; nothing when it
// cannot be read.
std::optional<std::string> StartOf(const std::string& path);

}  // namespace FirstRecord

}  // namespace tovrel::cli
