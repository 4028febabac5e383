// Runs side by side: N checks of the same file at once, one thread each, for
// N = 1, 2, 4 and 8 (or the numbers given), through the plain interface. On
// a machine with N free cores the wall time of N runs stays close to the
// time of one when nothing is shared between runs.
//
//   tovrel_parallel_bench DEFINITIONS CSVFILE KIND VERSION [N...]
//
// Prints, for each N, the median wall time of kRepeats rounds and its ratio
// to N = 1. The inputs are made by bench/generate-inputs.py.
#include <tovrel/tovrel.h>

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
        std::vector<double> walls;
        for (int r = 0; r < kRepeats; ++r) {
            bool ok = false;
            walls.push_back(Round(engine, csv, options, n, ok));
            if (!ok) {
                std::fprintf(stderr, "tovrel_parallel_bench: a check of %s failed\n", csv.c_str());
                return 1;
            }
        }
        std::sort(walls.begin(), walls.end());
        const double median = walls[walls.size() / 2];
        if (single == 0)
            single = median;
        std::printf("N = %d: %.3f s  (%.2fx of N = %d)\n", n, median, median / single, counts[0]);
    }
    return 0;
}
