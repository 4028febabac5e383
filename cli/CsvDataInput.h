// CSV text for a data conversion: read as Shift_JIS bytes from a file or
// standard input, and split into lines for a conversion of lines.
//
// Used on the tool's main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovrel::cli {

class CsvDataInput {
public:
    // The bytes of the file ("-" for standard input), at most limit + 1 of
    // them, so that an endless pipe or a huge file costs no more than the
    // limit; nothing when it cannot be read.
    static std::optional<std::string> ReadBytes(const std::string& path, size_t limit);
    // The text of the bytes. When there are more than limit of them (the
    // input was cut), a text the component measures as over the limit too,
    // whatever the cut did to the last character.
    static std::u16string TextOf(const std::string& bytes, size_t limit);
    // The lines of the text, split at CR LF, LF or CR, without line ends; a
    // line end at the very end starts no further line.
    static std::vector<std::u16string> SplitLines(const std::u16string& text);
    // The same for code page 932 bytes (a line end is never part of a
    // two-byte character there).
    static std::vector<std::string> SplitLines(const std::string& bytes);
};

}  // namespace tovrel::cli
