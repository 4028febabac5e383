/*
 * Runs a child program with its three standard streams on pipes and collects its output, exit
 * status and peak memory. The constructor forks and keeps the parent's pipe ends; Wait then feeds
 * the input, drains both outputs in one poll loop and reaps the child. In between, a test may send
 * signals or wait for the first output. Wait belongs at the end and is called once, because it
 * closes the descriptors and sets waited_, which tells the destructor there is nothing left to
 * kill.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace tovrel::test {

namespace {

void Pipe(int fds[2]) {
    // Close-on-exec drops the child's spare pipe ends; a leftover write end of its own stdin would
    // keep it from ever seeing end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, std::optional<std::string> input)
    : ToolProcess(TOVREL_TOOL_PATH, args, std::move(input)) {}

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& args,
                         std::optional<std::string> input) {
    ::signal(SIGPIPE, SIG_IGN);  // a tool that ends early must not end the test
    int out[2], err[2], in[2];
    Pipe(out);
    Pipe(err);
    Pipe(in);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(in[0]);
    outFd_ = out[0];
    errFd_ = err[0];
    inFd_ = in[1];
    input_ = std::move(input).value_or("");
    ::fcntl(inFd_, F_SETFL, O_NONBLOCK);
}

ToolProcess::~ToolProcess() {
    // The kill comes first because Wait blocks until the child's outputs close.
    if (!waited_) {
        Signal(SIGKILL);
        Wait();
    }
}

void ToolProcess::Signal(int signal) const {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

// A child that exits silently gives POLLHUP without POLLIN, so the answer is false before the
// timeout.
bool ToolProcess::WaitForOutput(int timeoutMs) const {
    pollfd fd{outFd_, POLLIN, 0};
    return outFd_ >= 0 && ::poll(&fd, 1, timeoutMs) == 1 && (fd.revents & POLLIN) != 0;
}

ToolOutput ToolProcess::Wait() {
    ToolOutput result;
    size_t written = 0;
    // With no input the pipe closes at once, so a child reading stdin gets end of file.
    if (input_.empty()) {
        ::close(inFd_);
        inFd_ = -1;
    }
    while (outFd_ >= 0 || errFd_ >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd_ >= 0)
            fds[n++] = {outFd_, POLLIN, 0};
        if (errFd_ >= 0)
            fds[n++] = {errFd_, POLLIN, 0};
        if (inFd_ >= 0)
            fds[n++] = {inFd_, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0)
            continue;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == inFd_) {
                // The descriptor is non-blocking, so a large input goes in pieces while output is
                // still drained; a blocking write could deadlock with a child stuck on a full
                // stdout.
                const ssize_t w = ::write(inFd_, input_.data() + written, input_.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                if (w < 0 || written == input_.size()) {
                    ::close(inFd_);
                    inFd_ = -1;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& target = fds[i].fd == outFd_ ? result.out : result.err;
            if (r > 0) {
                target.append(buffer, static_cast<size_t>(r));
            } else {
                ::close(fds[i].fd);
                (fds[i].fd == outFd_ ? outFd_ : errFd_) = -1;
            }
        }
    }
    // The child may close its outputs without having taken all its input.
    if (inFd_ >= 0)
        ::close(inFd_);
    inFd_ = -1;
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    waited_ = true;
    result.maxRssKb = usage.ru_maxrss;
    // A child killed by SIGINT (2) gives 130.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ToolOutput ToolProcess::Run(const std::vector<std::string>& args,
                            std::optional<std::string> input) {
    ToolProcess process(args, std::move(input));
    return process.Wait();
}

ToolOutput ToolProcess::RunProgram(const std::string& program,
                                   const std::vector<std::string>& args) {
    ToolProcess process(program, args);
    return process.Wait();
}

bool WaitForEntry(const std::string& folder, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::filesystem::is_empty(folder)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tovrel::test
