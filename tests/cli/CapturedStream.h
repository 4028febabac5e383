// A stream for a printer of the tool's, read back once it is done with it.
#pragma once

#include <cstdio>
#include <string>

namespace tovrel::test {

class Captured {
public:
    Captured() : file_(std::tmpfile()) {}
    ~Captured() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* file() const { return file_; }
    std::string Text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    std::FILE* file_;
};

}  // namespace tovrel::test
