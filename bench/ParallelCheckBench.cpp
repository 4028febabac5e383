// Runs side by side: N checks of the same file at once through the plain
// interface, for N = 1, 2, 4 and 8 (or the numbers given), as N threads of
// one process and as N processes (forked, one check each). Runs in one
// process share the processors as processes do when the two times are
// close: each check takes its helper threads from what the processors and
// the other runs leave.
//
//   tovrel_parallel_bench DEFINITIONS CSVFILE KIND VERSION [N...]
//
// Prints, for each N, the median wall time of kRepeats rounds each way,
// their ratio, and the ratio of the threads' time to N = 1. The inputs are
// made by bench/generate-inputs.py.
#include <tovrel/tovrel.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRepeats = 5;  // rounds per N; the median is printed
constexpr int kDefaultCounts[] = {1, 2, 4, 8};

// One round: n checks started together; the wall time until the last ends.
double Round(const tovrel::Engine& engine, const std::string& csv,
             const tovrel::RunOptions& options, int n, bool& allSucceeded) {
    std::vector<int> succeeded(static_cast<size_t>(n), 0);
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                succeeded[static_cast<size_t>(i)] = engine.Check(csv, options).Succeeded();
            });
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    allSucceeded = std::all_of(succeeded.begin(), succeeded.end(), [](int s) { return s != 0; });
    return wall.count();
}

// The same round as n processes, each a fork of this one that checks once
// (no thread of this process runs while it forks).
double ProcessRound(const tovrel::Engine& engine, const std::string& csv,
                    const tovrel::RunOptions& options, int n, bool& allSucceeded) {
    std::vector<pid_t> children;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const pid_t child = fork();
        if (child == 0)
            _exit(engine.Check(csv, options).Succeeded() ? 0 : 1);
        if (child > 0)
            children.push_back(child);
    }
    allSucceeded = static_cast<int>(children.size()) == n;
    for (const pid_t child : children) {
        int status = 0;
        allSucceeded = waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0 && allSucceeded;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return wall.count();
}

template <class RoundFunction>
double Median(RoundFunction round, bool& allSucceeded) {
    std::vector<double> walls;
    allSucceeded = true;
    for (int r = 0; r < kRepeats; ++r) {
        bool ok = false;
        walls.push_back(round(ok));
        allSucceeded = allSucceeded && ok;
    }
    std::sort(walls.begin(), walls.end());
    return walls[walls.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: tovrel_parallel_bench DEFINITIONS CSVFILE KIND VERSION [N...]\n");
        return 2;
    }
    const tovrel::Engine engine({argv[1]});
    const std::string csv = argv[2];
    tovrel::RunOptions options;
    options.kind = argv[3];
    options.form_version = argv[4];
    std::vector<int> counts(std::begin(kDefaultCounts), std::end(kDefaultCounts));
    if (argc > 5) {
        counts.clear();
        for (int i = 5; i < argc; ++i)
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    std::printf("cores available: %u\n", std::thread::hardware_concurrency());
    double single = 0;
    for (const int n : counts) {
        bool threadsOk = false;
        bool processesOk = false;
        const double threads =
            Median([&](bool& ok) { return Round(engine, csv, options, n, ok); }, threadsOk);
        const double processes = Median(
            [&](bool& ok) { return ProcessRound(engine, csv, options, n, ok); }, processesOk);
        if (!threadsOk || !processesOk) {
            std::fprintf(stderr, "tovrel_parallel_bench: a check of %s failed\n", csv.c_str());
            return 1;
        }
        if (single == 0)
            single = threads;
        std::printf("N = %d: %.3f s as threads, %.3f s as processes (%.2fx; %.2fx of N = %d)\n", n,
                    threads, processes, threads / processes, threads / single, counts[0]);
    }
    return 0;
}
