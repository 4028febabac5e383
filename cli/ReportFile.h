// The file of the HTML report. The page is built in memory and written
// with the one atomic writer (FileSystem::WriteAtomically, which hosts have
// as tovrel/atomic_write.h) only once it is complete,
// so that a failed or interrupted write never leaves half a page under the
// report's name, and no temporary file outlives the write.
//
// The report replaces nothing but an earlier report of this tool: not the
// CSV file, not another document, not a device, FIFO or folder. All of that
// is checked when the file is opened, before the run, so that a refused
// report costs no work; the write checks the place again.
//
// One object is used by one thread (the tool's main thread).
#pragma once

#include <optional>
#include <string>

namespace tovrel::cli {

class ReportFile {
public:
    // Checks the place and that its folder takes new files. csvPath is the
    // run's CSV file (empty for none), which the report must not be. Nothing,
    // with the reason in problem, when the place is refused (see above; or
    // an earlier report the caller may not write) or no file can be created
    // there (a missing folder, no write permission). Creates nothing.
    static std::optional<ReportFile> Open(const std::string& path, const std::string& csvPath,
                                          std::string& problem);

    // Where the page is built.
    std::string& Page() { return page_; }
    // Writes the page to its place. An earlier report's mode and group carry
    // over to the new one. False, with the reason in problem, when the page
    // cannot be written; the earlier report at the place is then removed,
    // as it would otherwise pass for this run's.
    bool Commit(std::string& problem);
    // Gives the page up when it could not be built: removes the earlier
    // report, as Commit does when it fails. problem is emptied (a page in
    // memory fails for no reason of the file's).
    void Abandon(std::string& problem);

private:
    ReportFile(std::string path, bool earlier) : path_(std::move(path)), earlier_(earlier) {}
    // Removes the earlier report, if one of this tool is still at the place.
    void RemoveEarlier() const;

    std::string path_;
    bool earlier_ = false;  // an earlier report was at the place at Open
    std::string page_;
};

}  // namespace tovrel::cli
