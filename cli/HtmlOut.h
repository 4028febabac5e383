// The stream an HTML page is written to: handed to a file in pieces of
// about kFlushSize bytes (the caller checks the file for errors), or
// appended to a text in memory.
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
    explicit HtmlOut(std::string& page) : page_(&page) {}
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

    std::FILE* file_ = nullptr;
    std::string* page_ = nullptr;  // instead of the file
    std::string buffer_;
};

}  // namespace tovrel::cli
