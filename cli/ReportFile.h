// The file of the HTML report. It is written under a temporary name beside
// its place and moved there only once it is complete, so that a failed or
// interrupted write never leaves half a page under the report's name.
//
// The report replaces nothing but an earlier report of this tool: not the
// CSV file, not another document, not a device, FIFO or folder (a rename
// would put a regular file in their place). All of that is checked when the
// file is opened, before the run, so that a refused report costs no work.
//
// One object is used by one thread (the tool's main thread).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace tovrel::cli {

// Where the stream's bytes go: the temporary file, and the error of the
// first write that failed (the reason a page could not be written).
struct ReportSink;

class ReportFile {
public:
    // Checks the place and creates the temporary file there. csvPath is the
    // run's CSV file (empty for none), which the report must not be.
    // Nothing, with the reason in problem, when the place is refused (see
    // above; or an earlier report the caller may not write) or the file
    // cannot be created (a missing folder, no write permission). An earlier
    // report's mode and group carry over to the new one.
    static std::optional<ReportFile> Open(const std::string& path, const std::string& csvPath,
                                          std::string& problem);

    ReportFile(ReportFile&& other) noexcept;
    ReportFile& operator=(ReportFile&& other) noexcept;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~ReportFile();

    // Where the page is written; valid until Commit.
    std::FILE* Stream() const { return stream_.get(); }
    // Closes the file and moves it to its place. False, with the reason in
    // problem, when a write, the close or the move failed; the temporary
    // file is then removed, and so is the earlier report at the place, which
    // would otherwise pass for this run's.
    bool Commit(std::string& problem);
    // Gives the page up when it could not be written: removes the temporary
    // file and, as Commit does when it fails, the earlier report. problem
    // gets the reason of the failed write, if there was one.
    void Abandon(std::string& problem);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // The earlier report that was checked at Open.
    struct Earlier {
        dev_t device = 0;
        ino_t inode = 0;
    };

    ReportFile(std::string path, std::string temporary, std::unique_ptr<ReportSink> sink,
               std::FILE* stream, std::optional<Earlier> earlier);
    // The reason of the failed write; fallback when none was seen.
    std::string WriteProblem(const char* fallback) const;
    // Closes and removes the temporary file, if there still is one.
    void Discard();
    // Removes the earlier report, if it is still the one checked at Open.
    void RemoveEarlier() const;

    std::string path_;
    std::string temporary_;             // empty once moved or removed
    std::unique_ptr<ReportSink> sink_;  // outlives the stream
    std::unique_ptr<std::FILE, Closer> stream_;
    std::optional<Earlier> earlier_;
};

}  // namespace tovrel::cli
