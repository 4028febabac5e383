// The largest CSV the limits allow: 10000 records of 224 columns, just
// under 19 MiB of Shift_JIS text, split and checked as one run does it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "BenchErrors.h"
#include "common/ErrorCollector.h"
#include "csv/CsvRecordSet.h"

namespace {

using tovrel::CsvRecordSet;

constexpr int kRecords = 10000;
constexpr int kColumns = 224;
constexpr size_t kRecordBytes = 1990;  // CR LF included; 10000 of them stay below the limit

std::string Sjis(const char* utf8) {
    return tovrel::CodePage932::ToAnsi(tovrel::Utf8::ToUtf16(utf8));
}

// One record of kind 005: numbers, era years and dates, kanji names and
// addresses, and quoted fields with commas and doubled quotes; the last
// column is padded so that every record has the same length.
std::string Record(int index, const std::vector<std::string>& words) {
    // The first four fields; the loop adds columns 5 to 223 and the padded field after it is
    // number 224. The index modulo 5000 gives the values G100000 to G104999, so records 0 and 5000
    // share one.
    std::string line = "005,G" + std::to_string(100000 + index % 5000) + ",5,06";
    for (int c = 5; c < kColumns; ++c) {
        line += ',';
        switch ((c + index) % 6) {
            case 0:
                line += std::to_string(1000 + (c * 7919 + index) % 900000);
                break;
            case 1:
                // Stays a real calendar date: the month runs from 10 to 12 and the day from 10 to
                // 28, so neither needs a leading zero.
                line += "2024" + std::to_string(10 + c % 3) + std::to_string(10 + index % 19);
                break;
            case 2:
                line += words[static_cast<size_t>(c + index) % words.size()];
                break;
            case 3:
                // Written as a quote, the word, a comma, ""x"" and the closing quote; unquoted,
                // the value is the word followed by ,"x". The comma inside must not split the
                // field.
                line += "\"" + words[static_cast<size_t>(c) % words.size()] + ",\"\"x\"\"\"";
                break;
            case 4:
                line += " 0" + std::to_string(c % 10) + " ";
                break;
            default:
                break;  // empty
        }
    }
    line += ',';
    // The 2 stands for the CR LF added below. A line of 1900 bytes here gets 88 letters and ends
    // at 1990; one already at 1988 or more gets none, is not cut, and its last column stays empty.
    if (line.size() + 2 < kRecordBytes)
        line.append(kRecordBytes - 2 - line.size(), 'A');
    line += "\r\n";
    return line;
}

// Built on the first call and kept, so both benchmarks use the same text and neither times its
// making.
const std::string& LargestCsv() {
    static const std::string text = [] {
        const std::vector<std::string> words = {Sjis("山田太郎"), Sjis("東京都千代田区"),
                                                Sjis("国民年金"), Sjis("ｶﾌﾞｼｷｶﾞｲｼｬ"),
                                                Sjis("　鈴木　花子　")};
        std::string csv;
        csv.reserve(kRecordBytes * kRecords + 1);
        for (int i = 0; i < kRecords; ++i)
            csv += Record(i, words);
        return csv;
    }();
    return text;
}

// Sets the kind and the column count itself, because the benchmark calls Parse directly; ReadFile
// takes both as arguments.
class BenchReport : public CsvRecordSet {
public:
    BenchReport() : CsvRecordSet(BenchErrors()) {
        kindCode_ = "005";
        columnCount_ = kColumns;
    }
};

// Linux gives ru_maxrss in KiB, hence the division. It is the peak of the whole process so far and
// does not fall again, so it includes the generated text and whatever benchmarks ran before.
double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Looks at the last cell as well as the count, with indexes from 0: row 9999, column 223. A last
// record that came out short would fail here.
bool Complete(CsvRecordSet& report) {
    return report.RecordCount() == kRecords &&
           report.GetCell(kRecords - 1, kColumns - 1) != nullptr;
}

void BM_ParseLargestCsv(benchmark::State& state) {
    const std::string& text = LargestCsv();
    // Checked up front, so that a text grown past the limit is reported as such and not as a
    // failed parse.
    if (text.size() > CsvRecordSet::kMaxFileSize) {
        state.SkipWithError("generated text is over the size limit");
        return;
    }
    for (auto _ : state) {
        auto report = std::make_unique<BenchReport>();
        const bool ok = report->Parse(text.c_str(), nullptr) && report->CheckFileLevel();
        if (!ok || !Complete(*report)) {
            // Leaves the loop with break, not return, so that the shared collector is still
            // cleared below.
            state.SkipWithError("the text did not parse cleanly");
            break;
        }
        benchmark::DoNotOptimize(report->GetCell(0, 0));
        // Freeing the records is kept out of the measured time; constructing the report is inside
        // it.
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    BenchErrors().Clear();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["input_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_ParseLargestCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through ReadFile: open, size check, read and parse.
void BM_ReadLargestCsvFile(benchmark::State& state) {
    const std::string& text = LargestCsv();
    // The process id keeps two benchmark processes running at once from writing to the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tovrel-bench-" + std::to_string(::getpid()) + ".csv");
    {
        // The inner block closes the stream, and so flushes it, before the first ReadFile opens
        // the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::u16string widePath = tovrel::Utf8::ToUtf16(path.string());
    for (auto _ : state) {
        auto report = std::make_unique<CsvRecordSet>(BenchErrors());
        if (!report->ReadFile(widePath, u"005", kColumns, nullptr) || !Complete(*report)) {
            state.SkipWithError("the file did not read cleanly");
            break;
        }
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    // Reached after a failed read too, since the loop is left with break, so the temporary file
    // does not stay behind.
    std::filesystem::remove(path);
    BenchErrors().Clear();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_ReadLargestCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
