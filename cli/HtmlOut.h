// The stream an HTML page is written to, handed to the file in pieces of
// about kFlushSize bytes (a page of 100 000 errors is not built in memory
// first). The caller checks the file for errors.
//
// One object is used by one thread.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tovrel::cli {

class HtmlOut {
public:
    explicit HtmlOut(std::FILE* file) : file_(file) {}
    ~HtmlOut() { Flush(); }
    HtmlOut(const HtmlOut&) = delete;
    HtmlOut& operator=(const HtmlOut&) = delete;

    HtmlOut& operator<<(std::string_view text);
    HtmlOut& operator<<(long n);
    // Text from outside (a value, a name, a message), escaped.
    HtmlOut& Text(std::string_view text);
    void Flush();

private:
    static constexpr size_t kFlushSize = 1 << 16;

    std::FILE* file_;
    std::string buffer_;
};

}  // namespace tovrel::cli
