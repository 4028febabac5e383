#include "platform/PosixFileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <tovrel/platform/Utf8.h>

namespace tovrel {

namespace {

// The path as the system takes it (UTF-8); nothing for a path the system
// cannot name (empty, or with an embedded NUL).
std::optional<std::string> NativePath(const std::u16string& path) {
    if (path.empty() || path.find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return Utf8::FromUtf16(path);
}

// Mode bits of a plain new file; the umask takes its share.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kAnyRead = S_IRUSR | S_IRGRP | S_IROTH;

class PosixFile final : public FileHandle {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    void Adopt(int fd) { fd_ = fd; }
    ~PosixFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

    std::optional<uint64_t> Size() override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0)
            return std::nullopt;
        return static_cast<uint64_t>(st.st_size);
    }

    std::optional<size_t> Read(void* buffer, size_t count) override {
        if (fd_ < 0)
            return std::nullopt;
        auto* dst = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd_, dst + done, count - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

    bool Write(const void* data, size_t count) override {
        if (fd_ < 0 || (data == nullptr && count != 0))
            return false;
        const auto* src = static_cast<const char*>(data);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, src + done, count - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool Flush() override { return fd_ >= 0 && ::fsync(fd_) == 0; }

    bool Close() override {
        if (fd_ < 0)
            return false;
        const int fd = fd_;
        fd_ = -1;
        // After close() fails the descriptor is gone all the same (Linux):
        // it is never closed twice.
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

FileSystemBackend& FileSystemBackend::Platform() {
    static PosixFileSystem platform;
    return platform;
}

bool PosixFileSystem::PathExists(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    return native && ::lstat(native->c_str(), &st) == 0;
}

bool PosixFileSystem::IsDirectory(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    return native && ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<FileHandle> PosixFileSystem::OpenForReading(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native)
        return nullptr;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    const int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<PosixFile>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & kAnyRead) == 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

CreatedFile PosixFileSystem::CreateExclusive(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native)
        return {};
    // Allocated before the file exists, so that a failed allocation leaves
    // no file behind.
    auto file = std::make_unique<PosixFile>(-1);
    const int fd =
        ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
               kNewFileMode);
    if (fd < 0)
        return {errno == EEXIST ? CreateOutcome::kExists : CreateOutcome::kFailed, nullptr};
    file->Adopt(fd);
    return {CreateOutcome::kDone, std::move(file)};
}

bool PosixFileSystem::RemoveFile(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    return native && ::unlink(native->c_str()) == 0;
}

bool PosixFileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    if (!source || !target)
        return false;
    struct stat st {};
    if (::lstat(target->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return false;
        if (S_ISREG(st.st_mode) && (st.st_mode & kAnyWrite) == 0)
            return false;  // read-only: not replaced, even by root
    }
    return ::rename(source->c_str(), target->c_str()) == 0;
}

CreateOutcome PosixFileSystem::MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    if (!source || !target)
        return CreateOutcome::kFailed;
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
        return CreateOutcome::kDone;
    if (errno == EEXIST)
        return CreateOutcome::kExists;
    if (errno != EINVAL && errno != ENOSYS)
        return CreateOutcome::kFailed;
    // A file system without RENAME_NOREPLACE: a hard link is just as
    // exclusive, then the old name goes.
    if (::link(source->c_str(), target->c_str()) != 0)
        return errno == EEXIST ? CreateOutcome::kExists : CreateOutcome::kFailed;
    if (::unlink(source->c_str()) != 0) {
        ::unlink(target->c_str());
        return CreateOutcome::kFailed;
    }
    return CreateOutcome::kDone;
}

}  // namespace tovrel
