// The entries of a detail error text ("rrrrr-ccc-HCDnnnnE", joined by ",")
// with the message of each code.
//
// Used on the tool's main thread only.
#pragma once

#include <string>
#include <vector>

namespace tovrel::cli {

struct ErrorEntry {
    long row = 0;
    long column = 0;
    std::string code;     // UTF-8
    std::string message;  // UTF-8; empty for a code the table does not know
    std::string text;     // the entry as the component wrote it
};

class ErrorEntries {
public:
    static std::vector<ErrorEntry> Parse(const std::u16string& detail);
};

}  // namespace tovrel::cli
