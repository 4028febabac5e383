#include "FirstRecord.h"

#include <filesystem>
#include <fstream>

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

}  // namespace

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
