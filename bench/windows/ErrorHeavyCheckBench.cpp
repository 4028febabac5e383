// Times the collector's part of an error-heavy check on a Windows build, run
// under Wine by scripts/test-windows for the 32- and the 64-bit build. Prints
// the best of a few runs in seconds; exits 1 if a run produced no text.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "../ErrorHeavyCheck.h"

int main() {
    constexpr int kRuns = 3;
    double best = 0;
    for (int i = 0; i < kRuns; ++i) {
        tovrel::ErrorCollector collector;
        const auto start = std::chrono::steady_clock::now();
        const size_t length = tovrel::bench::RunErrorHeavyCheck(collector);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (length == 0) {
            std::puts("error-heavy check: no detail text");
            return 1;
        }
        best = i == 0 ? elapsed.count() : std::min(best, elapsed.count());
    }
    std::printf("error-heavy check (%d records x %d faulty cells): %.3f s\n",
                tovrel::bench::kErrorHeavyRecords, tovrel::bench::kFaultyCellsPerRecord, best);
    return 0;
}
