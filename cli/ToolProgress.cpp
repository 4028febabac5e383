#include "ToolProgress.h"

#include <cstdio>
#include <string>

namespace tovrel::cli {

namespace {

constexpr int kBarWidth = 40;  // characters of the bar between its brackets

}  // namespace

void ToolProgress::Report(int32_t done, int32_t total) {
    recordCount_ = total;
    checkedCount_ = done;
    if (bar_)
        Draw(done, total);
}

void ToolProgress::Finish() {
    if (!barShown_)
        return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

// Redraws only when the percentage changes: 10000 records must not mean
// 10000 writes to the terminal.
void ToolProgress::Draw(int32_t done, int32_t total) {
    if (total <= 0)
        return;
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    if (percent == drawnPercent_ && done != total)
        return;
    drawnPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %3d%% %ld/%ld", bar.c_str(), percent, static_cast<long>(done),
                 static_cast<long>(total));
    std::fflush(stderr);
    barShown_ = true;
}

}  // namespace tovrel::cli
