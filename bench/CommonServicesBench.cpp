// Conversions and collector operations that run once per CSV cell or per
// recorded error, on input of the largest size the limits allow.
#include <benchmark/benchmark.h>

#include <string>

#include <tovrel/platform/CodePage932.h>
#include "ErrorHeavyCheck.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/Text.h"

namespace {

namespace CodePage932 = tovrel::CodePage932;
using tovrel::TrimAnsiView;

constexpr size_t kLargestCsv = 19922944;
// A typical cell mix: kanji, ASCII, half-width katakana, a trailing blank.
const std::string kCells = "\x90\xb6\x96\xbd\x95\xdb\x8c\xaf,ABC123,\xb6\xc5 ,";

std::string LargestCsv() {
    std::string text;
    text.reserve(kLargestCsv);
    while (text.size() + kCells.size() <= kLargestCsv)
        text += kCells;
    return text;
}

void BM_ToWideLargestCsv(benchmark::State& state) {
    const std::string csv = LargestCsv();
    std::u16string wide;
    for (auto _ : state) {
        CodePage932::ToWide(csv, wide);
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ToWideLargestCsv)->Unit(benchmark::kMillisecond);

void BM_ToAnsiLargestCsv(benchmark::State& state) {
    const std::u16string wide = CodePage932::ToWide(LargestCsv());
    std::string ansi;
    for (auto _ : state) {
        CodePage932::ToAnsi(wide, ansi);
        benchmark::DoNotOptimize(ansi.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ansi.size()));
}
BENCHMARK(BM_ToAnsiLargestCsv)->Unit(benchmark::kMillisecond);

void BM_CellToWideAndTrim(benchmark::State& state) {
    const std::string cell = "  \x90\xb6\x96\xbd\x95\xdb\x8c\xaf\x81\x40";
    std::u16string wide;
    for (auto _ : state) {
        CodePage932::ToWide(TrimAnsiView(cell), wide);
        benchmark::DoNotOptimize(wide.data());
    }
}
BENCHMARK(BM_CellToWideAndTrim);

// The most errors a run reports: 100000 distinct entries, recorded unsorted.
void BM_TakeDetailErrorInfoAtTheCap(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        tovrel::ErrorCollector result;
        for (int i = 99999; i >= 0; --i)
            result.AddError(tovrel::HCD6034E, 1 + i / 224, 1 + i % 224);
        state.ResumeTiming();
        benchmark::DoNotOptimize(result.TakeDetailText());
    }
}
BENCHMARK(BM_TakeDetailErrorInfoAtTheCap)->Unit(benchmark::kMillisecond);

void BM_HasErrorInRowWithFullCollector(benchmark::State& state) {
    tovrel::ErrorCollector result;
    for (int i = 0; i < 100000; ++i)
        result.AddError(tovrel::HCD6034E, 1 + i / 224, 1 + i % 224);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(result.HasErrorInRow(row));
        row = (row + 1) % 10000;
    }
}
BENCHMARK(BM_HasErrorInRowWithFullCollector);

// 1.89 million errors, 10000 in each column: the cell index must not pile
// the rows of one column into one bucket.
void BM_ErrorHeavyCheck(benchmark::State& state) {
    for (auto _ : state) {
        tovrel::ErrorCollector result;
        benchmark::DoNotOptimize(tovrel::bench::RunErrorHeavyCheck(result));
    }
}
BENCHMARK(BM_ErrorHeavyCheck)->Unit(benchmark::kMillisecond);

}  // namespace
