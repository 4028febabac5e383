// The file of the HTML report. It is written under a temporary name beside
// its place and moved there only once it is complete, so that a failed or
// interrupted write never leaves half a page under the report's name, and an
// earlier report stays until the new one is whole.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace tovrel::cli {

class ReportFile {
public:
    // Creates the temporary file; nothing, with the reason in problem, when
    // it cannot be created (a missing folder, no write permission).
    static std::optional<ReportFile> Open(const std::string& path, std::string& problem);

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
    // file is then removed and an earlier file at the place stays.
    bool Commit(std::string& problem);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    ReportFile(std::string path, std::string temporary, std::FILE* stream);
    // Closes and removes the temporary file, if there still is one.
    void Discard();

    std::string path_;
    std::string temporary_;  // empty once moved or removed
    std::unique_ptr<std::FILE, Closer> stream_;
};

}  // namespace tovrel::cli
