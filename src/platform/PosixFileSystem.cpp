#include "platform/PosixFileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include <tovrel/platform/Utf8.h>
#include "platform/ReplaceRule.h"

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
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr mode_t kPermissionBits = 0777;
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

// The name of an entry of the folder itself; nothing for one that would
// reach another folder.
std::optional<std::string> NativeName(const std::u16string& name) {
    std::optional<std::string> native = NativePath(name);
    if (!native || native->find('/') != std::string::npos || *native == "." || *native == "..")
        return std::nullopt;
    return native;
}

class PosixFolder final : public FolderHandle {
public:
    explicit PosixFolder(int fd) : fd_(fd) {}
    void Adopt(int fd) { fd_ = fd; }
    ~PosixFolder() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

int FolderFd(FolderHandle& folder) {
    return static_cast<PosixFolder&>(folder).fd();
}

// Gives the file `name` the permission bits of the file it is to replace,
// and its group where the caller may. Through a descriptor opened without
// following a link, so that a link put under the name never passes the
// mode to another file.
bool TakeModeOf(int dirfd, const char* name, const struct stat& replaced) {
    const int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat own {};
    bool done = ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode);
    if (done && own.st_gid != replaced.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);  // not a member: own group
    done = done && ::fchmod(fd, replaced.st_mode & kPermissionBits) == 0;
    ::close(fd);
    return done;
}

CreatedFile CreateAt(int dirfd, const char* name, mode_t mode) {
    // Allocated before the file exists, so that a failed allocation leaves
    // no file behind.
    auto file = std::make_unique<PosixFile>(-1);
    const int fd = ::openat(dirfd, name,
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return {errno == EEXIST ? CreateOutcome::kExists : CreateOutcome::kFailed, nullptr};
    file->Adopt(fd);
    return {CreateOutcome::kDone, std::move(file)};
}

// What MoveReplacingAt checks before it replaces the entry st describes:
// never a folder; a regular file only where the caller may write it.
bool MayReplaceEntry(int dirfd, const char* name, const struct stat& st) {
    return !S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || CallerMayWrite(dirfd, name, st));
}

CreateOutcome MoveNoReplaceAt(int dirfd, const char* from, const char* to) {
    if (::renameat2(dirfd, from, dirfd, to, RENAME_NOREPLACE) == 0)
        return CreateOutcome::kDone;
    if (errno == EEXIST)
        return CreateOutcome::kExists;
    if (errno != EINVAL && errno != ENOSYS)
        return CreateOutcome::kFailed;
    // A file system without RENAME_NOREPLACE: a hard link is just as
    // exclusive, then the old name goes.
    if (::linkat(dirfd, from, dirfd, to, 0) != 0)
        return errno == EEXIST ? CreateOutcome::kExists : CreateOutcome::kFailed;
    if (::unlinkat(dirfd, from, 0) != 0) {
        ::unlinkat(dirfd, to, 0);
        return CreateOutcome::kFailed;
    }
    return CreateOutcome::kDone;
}

bool MoveReplacingAt(int dirfd, const char* from, const char* to) {
    struct stat st {};
    if (::fstatat(dirfd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!MayReplaceEntry(dirfd, to, st) ||
            (S_ISREG(st.st_mode) && !TakeModeOf(dirfd, from, st)))
            return false;
    }
    return ::renameat(dirfd, from, dirfd, to) == 0;
}

// The entry `to` gets a second name, keepAs, and the rename then replaces
// the first: `to` names the old or the new file at every moment. Where the
// file system has no hard links, `to` is renamed to keepAs first.
bool MoveKeepingAt(int dirfd, const char* from, const char* to, const char* keepAs, bool& kept) {
    kept = false;
    struct stat st {};
    if (::fstatat(dirfd, to, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return false;
        return MoveNoReplaceAt(dirfd, from, to) == CreateOutcome::kDone;
    }
    if (!MayReplaceEntry(dirfd, to, st) || (S_ISREG(st.st_mode) && !TakeModeOf(dirfd, from, st)))
        return false;
    if (::linkat(dirfd, to, dirfd, keepAs, 0) == 0) {
        if (::renameat(dirfd, from, dirfd, to) == 0) {
            kept = true;
            return true;
        }
        ::unlinkat(dirfd, keepAs, 0);
        return false;
    }
    if (errno == EEXIST || MoveNoReplaceAt(dirfd, to, keepAs) != CreateOutcome::kDone)
        return false;
    if (MoveNoReplaceAt(dirfd, from, to) == CreateOutcome::kDone) {
        kept = true;
        return true;
    }
    ::renameat(dirfd, keepAs, dirfd, to);
    return false;
}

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
    return CreateAt(AT_FDCWD, native->c_str(), kNewFileMode);
}

bool PosixFileSystem::RemoveFile(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    return native && ::unlink(native->c_str()) == 0;
}

bool PosixFileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    return source && target && MoveReplacingAt(AT_FDCWD, source->c_str(), target->c_str());
}

CreateOutcome PosixFileSystem::MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    if (!source || !target)
        return CreateOutcome::kFailed;
    return MoveNoReplaceAt(AT_FDCWD, source->c_str(), target->c_str());
}

bool PosixFileSystem::MayReplace(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    if (!native)
        return false;
    if (::stat(native->c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (S_ISREG(st.st_mode) && !CallerMayWrite(AT_FDCWD, native->c_str(), st)) {
        errno = EACCES;  // also for root, whom the mode bits refuse
        return false;
    }
    return true;
}

std::unique_ptr<FolderHandle> PosixFileSystem::OpenFolder(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native)
        return nullptr;
    // Allocated first, so that a failed allocation leaks no descriptor.
    auto folder = std::make_unique<PosixFolder>(-1);
    // O_PATH needs no read permission on the folder, as the path calls did not.
    const int fd = ::open(native->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    folder->Adopt(fd);
    return folder;
}

bool PosixFileSystem::NamesFolder(FolderHandle& folder, const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat named {};
    struct stat opened {};
    return native && ::stat(native->c_str(), &named) == 0 &&
           ::fstat(FolderFd(folder), &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

bool PosixFileSystem::IsRegularFileIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::string> native = NativeName(name);
    struct stat st {};
    return native && ::fstatat(FolderFd(folder), native->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

CreatedFile PosixFileSystem::CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                               NewFileAccess access) {
    const std::optional<std::string> native = NativeName(name);
    if (!native)
        return {};
    return CreateAt(FolderFd(folder), native->c_str(),
                    access == NewFileAccess::kOwnerOnly ? kOwnerOnlyMode : kNewFileMode);
}

bool PosixFileSystem::RemoveFileIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::string> native = NativeName(name);
    return native && ::unlinkat(FolderFd(folder), native->c_str(), 0) == 0;
}

bool PosixFileSystem::MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                                      const std::u16string& to) {
    const std::optional<std::string> source = NativeName(from);
    const std::optional<std::string> target = NativeName(to);
    return source && target && MoveReplacingAt(FolderFd(folder), source->c_str(), target->c_str());
}

CreateOutcome PosixFileSystem::MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                               const std::u16string& to) {
    const std::optional<std::string> source = NativeName(from);
    const std::optional<std::string> target = NativeName(to);
    if (!source || !target)
        return CreateOutcome::kFailed;
    return MoveNoReplaceAt(FolderFd(folder), source->c_str(), target->c_str());
}

bool PosixFileSystem::MayReplaceIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::string> native = NativeName(name);
    if (!native)
        return false;
    struct stat st {};
    if (::fstatat(FolderFd(folder), native->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return MayReplaceEntry(FolderFd(folder), native->c_str(), st);
}

bool PosixFileSystem::MoveKeepingIn(FolderHandle& folder, const std::u16string& from,
                                    const std::u16string& to, const std::u16string& keepAs,
                                    bool& kept) {
    kept = false;
    const std::optional<std::string> source = NativeName(from);
    const std::optional<std::string> target = NativeName(to);
    const std::optional<std::string> keep = NativeName(keepAs);
    return source && target && keep &&
           MoveKeepingAt(FolderFd(folder), source->c_str(), target->c_str(), keep->c_str(), kept);
}

}  // namespace tovrel
