#include "ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tovrel::cli {

namespace {

// A report is an ordinary file: readable as the umask allows, not only by
// its owner as a temporary file is created.
constexpr mode_t kReportMode = 0666;

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

ReportFile::ReportFile(std::string path, std::string temporary, std::FILE* stream)
    : path_(std::move(path)), temporary_(std::move(temporary)), stream_(stream) {}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      stream_(std::move(other.stream_)) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, std::string());
        stream_ = std::move(other.stream_);
    }
    return *this;
}

ReportFile::~ReportFile() {
    Discard();
}

void ReportFile::Discard() {
    stream_.reset();
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
    temporary_.clear();
}

std::optional<ReportFile> ReportFile::Open(const std::string& path, std::string& problem) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    const std::string temporary(name.data());
    ::fchmod(fd, kReportMode & ~CurrentUmask());
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        problem = std::strerror(errno);
        ::close(fd);
        std::remove(temporary.c_str());
        return std::nullopt;
    }
    return ReportFile(path, temporary, stream);
}

bool ReportFile::Commit(std::string& problem) {
    std::FILE* stream = stream_.release();
    const bool writeFailed = stream == nullptr || std::ferror(stream) != 0;
    const bool closeFailed = stream != nullptr && std::fclose(stream) != 0;
    if (writeFailed || closeFailed) {
        problem = closeFailed ? std::strerror(errno) : "write error";
        return false;  // the destructor removes the temporary file
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace tovrel::cli
