// The tool's progress display: a bar on standard error when it is a
// terminal, and the counts the run reported (records in all, records done).
//
// Called by the run on the tool's main thread, which makes the call.
#pragma once

#include <cstdint>

namespace tovrel::cli {

class ToolProgress {
public:
    // bar: draw the progress on standard error.
    explicit ToolProgress(bool bar) : bar_(bar) {}
    ~ToolProgress() { Finish(); }
    ToolProgress(const ToolProgress&) = delete;
    ToolProgress& operator=(const ToolProgress&) = delete;

    // done of total records are checked.
    void Report(int32_t done, int32_t total);
    // Takes the bar off the terminal (once the run has ended).
    void Finish();

    // The number of records the run reported progress for (0 when none).
    long RecordCount() const { return recordCount_; }
    // The number of records checked: the last progress reported (0 when none).
    long CheckedCount() const { return checkedCount_; }

private:
    void Draw(int32_t done, int32_t total);

    const bool bar_;
    long recordCount_ = 0;
    long checkedCount_ = 0;
    int drawnPercent_ = -1;
    bool barShown_ = false;
};

}  // namespace tovrel::cli
