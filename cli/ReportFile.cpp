#include "ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ReplaceRule.h"

namespace tovrel::cli {

namespace {

// A report is an ordinary file: readable as the umask allows, not only by
// its owner as a temporary file is created.
constexpr mode_t kReportMode = 0666;
// Enough of a page to hold its head.
constexpr size_t kHeadSize = 4096;

// A page of this tool: the generator line, or the head every page has
// carried so far (its security policy and a title naming the tool).
constexpr std::string_view kGenerator = "<meta name=\"generator\" content=\"tovrel";
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';";
constexpr std::string_view kTitle = "\n<title>tovrel ";

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool IsOurPage(std::string_view head) {
    return head.find(kGenerator) != std::string_view::npos ||
           (head.starts_with(kPageStart) && head.find(kTitle) != std::string_view::npos);
}

std::string ReadHead(int fd) {
    std::string head(kHeadSize, '\0');
    size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t n = ::read(fd, head.data() + filled, head.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    head.resize(filled);
    return head;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Whether the report may go to its place. False, with the reason in problem,
// when it is refused; earlier gets the earlier report found there, if any.
bool CheckPlace(const std::string& path, const std::string& csvPath,
                std::optional<struct stat>& earlier, std::string& problem) {
    // Not blocking on a FIFO, not taking a terminal.
    const FdCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return true;  // a new report
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        problem = "it is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
        return false;
    }
    struct stat csv {};
    if (!csvPath.empty() && ::stat(csvPath.c_str(), &csv) == 0 && csv.st_dev == st.st_dev &&
        csv.st_ino == st.st_ino) {
        problem = "it is the CSV file";
        return false;
    }
    if (!IsOurPage(ReadHead(file.fd))) {
        problem = "it is not a report written by tovrel";
        return false;
    }
    // The rule every file this system replaces follows (root included).
    errno = EACCES;
    if (!CallerMayWrite(AT_FDCWD, path.c_str(), st)) {
        problem = std::strerror(errno);
        return false;
    }
    earlier = st;
    return true;
}

}  // namespace

struct ReportSink {
    int fd = -1;
    int error = 0;
};

namespace {

// All of the bytes or an error: the stream takes a short count for a
// failure without a reason, and the next write tells the reason.
ssize_t SinkWrite(void* cookie, const char* data, size_t size) {
    auto* sink = static_cast<ReportSink*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(sink->fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (sink->error == 0)
                sink->error = n < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int SinkClose(void* cookie) {
    auto* sink = static_cast<ReportSink*>(cookie);
    const int result = ::close(sink->fd);
    if (result != 0 && sink->error == 0)
        sink->error = errno;
    sink->fd = -1;
    return result;
}

}  // namespace

ReportFile::ReportFile(std::string path, std::string temporary, std::unique_ptr<ReportSink> sink,
                       std::FILE* stream, std::optional<Earlier> earlier)
    : path_(std::move(path)),
      temporary_(std::move(temporary)),
      sink_(std::move(sink)),
      stream_(stream),
      earlier_(earlier) {}

ReportFile::ReportFile(ReportFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      sink_(std::move(other.sink_)),
      stream_(std::move(other.stream_)),
      earlier_(other.earlier_) {}

ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, std::string());
        sink_ = std::move(other.sink_);
        stream_ = std::move(other.stream_);
        earlier_ = other.earlier_;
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

std::optional<ReportFile> ReportFile::Open(const std::string& path, const std::string& csvPath,
                                           std::string& problem) {
    std::optional<struct stat> earlier;
    if (!CheckPlace(path, csvPath, earlier, problem))
        return std::nullopt;
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    const std::string temporary(name.data());
    if (earlier) {
        // A report its owner kept private stays private. The group only
        // where the caller may give it; the mode in any case.
        if (::fchown(fd, static_cast<uid_t>(-1), earlier->st_gid) != 0) {
            // The group of the folder stands.
        }
        ::fchmod(fd, earlier->st_mode & 0777);
    } else {
        ::fchmod(fd, kReportMode & ~CurrentUmask());
    }
    auto sink = std::make_unique<ReportSink>();
    sink->fd = fd;
    std::FILE* stream = ::fopencookie(sink.get(), "wb", {nullptr, SinkWrite, nullptr, SinkClose});
    if (stream == nullptr) {
        problem = std::strerror(errno);
        ::close(fd);
        std::remove(temporary.c_str());
        return std::nullopt;
    }
    std::optional<Earlier> checked;
    if (earlier)
        checked = Earlier{earlier->st_dev, earlier->st_ino};
    return ReportFile(path, temporary, std::move(sink), stream, checked);
}

bool ReportFile::Commit(std::string& problem) {
    std::FILE* stream = stream_.release();
    const bool writeFailed = stream == nullptr || std::ferror(stream) != 0;
    const bool closeFailed = stream != nullptr && std::fclose(stream) != 0;
    if (writeFailed || closeFailed) {
        problem = WriteProblem("write error");
        RemoveEarlier();
        return false;  // the destructor removes the temporary file
    }
    // Whatever took the place during the run: a rename goes over a regular
    // file (or a link, which is replaced itself), never over a device.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        problem = std::strerror(errno);
        RemoveEarlier();
        return false;
    }
    temporary_.clear();
    return true;
}

std::string ReportFile::WriteProblem(const char* fallback) const {
    return sink_ && sink_->error != 0 ? std::strerror(sink_->error) : fallback;
}

void ReportFile::Abandon(std::string& problem) {
    problem = WriteProblem("");
    Discard();
    RemoveEarlier();
}

void ReportFile::RemoveEarlier() const {
    struct stat st {};
    if (earlier_ && ::lstat(path_.c_str(), &st) == 0 && st.st_dev == earlier_->device &&
        st.st_ino == earlier_->inode)
        ::unlink(path_.c_str());
}

}  // namespace tovrel::cli
