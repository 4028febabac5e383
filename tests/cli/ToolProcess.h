// Runs the built tool as a child process and captures what it prints.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tovrel::test {

struct ToolOutput {
    int exitCode = -1;  // 128 + signal when the tool was killed by one
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the tool's peak resident memory
};

// Waits until the folder holds an entry (the first file a conversion
// writes); false when it holds none within the timeout.
bool WaitForEntry(const std::string& folder, int timeoutMs);

class ToolProcess {
public:
    // Starts the tool with the arguments; input, when given, is its stdin.
    explicit ToolProcess(const std::vector<std::string>& args,
                         std::optional<std::string> input = std::nullopt);
    // Starts another program (a path, or a name looked up in PATH).
    ToolProcess(const std::string& program, const std::vector<std::string>& args,
                std::optional<std::string> input = std::nullopt);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void Signal(int signal) const;
    // Waits until the tool has written to its standard output (nothing is
    // read); false when it has not within the timeout.
    bool WaitForOutput(int timeoutMs) const;
    // Reads everything until the tool ends.
    ToolOutput Wait();

    static ToolOutput Run(const std::vector<std::string>& args,
                          std::optional<std::string> input = std::nullopt);
    static ToolOutput RunProgram(const std::string& program, const std::vector<std::string>& args);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int inFd_ = -1;
    std::string input_;
    bool waited_ = false;
};

}  // namespace tovrel::test
