// Cuts a space-separated list into its entries: runs of spaces act as one
// separator and leading or trailing spaces give no entry.
#pragma once

#include <string>
#include <vector>

namespace tovrel {

template <typename Char>
std::vector<std::basic_string<Char>> ListTokens(const std::basic_string<Char>& list) {
    std::vector<std::basic_string<Char>> tokens;
    size_t pos = 0;
    while (pos < list.size()) {
        const size_t start = list.find_first_not_of(Char(' '), pos);
        if (start == std::basic_string<Char>::npos)
            break;
        size_t end = list.find(Char(' '), start);
        if (end == std::basic_string<Char>::npos)
            end = list.size();
        tokens.emplace_back(list, start, end - start);
        pos = end;
    }
    return tokens;
}

}  // namespace tovrel
