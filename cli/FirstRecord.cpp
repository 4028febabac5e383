#include "FirstRecord.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "DefinitionFolder.h"

namespace tovrel::cli {

namespace {

// Enough for the first records of any form (224 columns of short values).
constexpr size_t kStartSize = size_t{64} * 1024;

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The lines that hold a value or more, up to the first few.
std::vector<std::string> FirstLines(const std::string& ansi, size_t count) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < ansi.size() && lines.size() < count;) {
        size_t end = ansi.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = ansi.size();
        if (end > start && !TrimBlanks(ansi.substr(start, end - start)).empty())
            lines.push_back(ansi.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Unquoted(std::string cell) {
    cell = TrimBlanks(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

bool Known(const std::string& kind) {
    return !DefinitionFolder::FormOf(kind).empty();
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A header row and the record after it: enough to see either.
constexpr size_t kLinesLookedAt = 2;
// The digits of a kind ("005").
constexpr size_t kKindDigits = 3;

}  // namespace

std::optional<LikelyKind> FirstRecord::LikelyKindOf(const std::string& ansi) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const bool bom = ansi.starts_with(kBom);
    const std::vector<std::string> lines =
        FirstLines(bom ? ansi.substr(kBom.size()) : ansi, kLinesLookedAt);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool tabs =
            line.find(',') == std::string::npos && line.find('\t') != std::string::npos;
        const std::string cell = Unquoted(line.substr(0, line.find(tabs ? '\t' : ',')));
        if (Known(cell)) {
            if (tabs)
                return LikelyKind{cell, KindClue::kTabSeparated, line.substr(0, cell.size() + 1)};
            if (bom && i == 0)
                return LikelyKind{cell, KindClue::kByteOrderMark, cell};
            if (i > 0)
                return LikelyKind{cell, KindClue::kHeaderRow,
                                  Unquoted(lines[0].substr(0, lines[0].find_first_of(",\t")))};
        }
        if (AllDigits(cell) && cell.size() < kKindDigits &&
            Known(std::string(kKindDigits - cell.size(), '0') + cell))
            return LikelyKind{std::string(kKindDigits - cell.size(), '0') + cell,
                              KindClue::kZerosDropped, cell};
        if (AllDigits(cell))
            break;  // a record of another kind or none: no header before it
    }
    return std::nullopt;
}

std::string FirstRecord::KindOf(const std::string& ansi) {
    for (size_t start = 0; start < ansi.size();) {
        size_t end = ansi.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = ansi.size();
        const std::string line = ansi.substr(start, end - start);
        start = end + 1;
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;  // blank, or one value: no record
        std::string kind = TrimBlanks(line.substr(0, comma));
        if (kind.size() >= 2 && kind.front() == '"' && kind.back() == '"')
            kind = kind.substr(1, kind.size() - 2);
        return kind;
    }
    return "";
}

std::optional<std::string> FirstRecord::StartOf(const std::string& path) {
    // A path made of the UTF-8 text: on Windows a narrow name would be read
    // in the ANSI code page, and the stream opens the path's wide name.
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string start(kStartSize, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(file.gcount()));
    return start;
}

}  // namespace tovrel::cli
