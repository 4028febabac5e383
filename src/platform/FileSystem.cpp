#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/Environment.h"
#include "platform/ReadableFile.h"
#include "platform/Utf8.h"

namespace tovrel {

namespace {

// Writes everything, going on after partial writes and interruptions.
bool WriteAll(int fd, const void* data, size_t count) {
    const auto* src = static_cast<const char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, src + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The Windows temporary-name call numbers its names with 16 bits.
constexpr unsigned kUniqueNumbers = 0xFFFF;

unsigned TimeDerivedStart() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<unsigned>(ticks % kUniqueNumbers) + 1;  // 1 .. 0xFFFF
}

}  // namespace

bool FileSystem::PathExists(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    // A symbolic link counts even when its target is missing, so that a name
    // taken by a dangling link is never treated as free to create through.
    return native && (::stat(native->c_str(), &st) == 0 || ::lstat(native->c_str(), &st) == 0);
}

bool FileSystem::IsDirectory(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    return native && ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSystem::ReadableFileSize(const std::u16string& path) {
    const std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file)
        return std::nullopt;
    return file->Size();
}

std::optional<std::string> FileSystem::ReadWholeFile(const std::u16string& path) {
    const std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file)
        return std::nullopt;
    const std::optional<uint64_t> size = file->Size();
    if (!size || *size > std::string().max_size())
        return std::nullopt;
    std::string bytes(static_cast<size_t>(*size), '\0');
    const std::optional<size_t> read = file->Read(bytes.data(), bytes.size());
    if (!read)
        return std::nullopt;
    bytes.resize(*read);  // the file may have shrunk meanwhile
    return bytes;
}

bool FileSystem::WriteWholeFile(const std::u16string& path, const void* data, size_t count) {
    const std::optional<std::string> native = NativePath(path);
    if (!native || (data == nullptr && count != 0))
        return false;
    const int fd =
        ::open(native->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data, count);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

bool FileSystem::CreateNewFile(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native)
        return false;
    const int fd =
        ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool FileSystem::DeleteFile(const std::u16string& path) {
    const std::optional<std::string> native = NativePath(path);
    return native && ::unlink(native->c_str()) == 0;
}

std::optional<std::u16string> FileSystem::CreateUniqueFile(const std::u16string& folder,
                                                           const std::u16string& prefix) {
    if (folder.empty() || !IsDirectory(folder))
        return std::nullopt;
    // As on Windows, only the first three characters of the prefix count.
    const std::u16string shortPrefix = prefix.substr(0, 3);
    unsigned number = TimeDerivedStart();
    for (unsigned attempt = 0; attempt < kUniqueNumbers; ++attempt) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        const std::u16string name = Join(folder, shortPrefix + Utf8::ToUtf16(hex) + u".TMP");
        const std::optional<std::string> native = NativePath(name);
        if (!native)
            return std::nullopt;
        const int fd =
            ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            if (::close(fd) != 0) {
                ::unlink(native->c_str());
                return std::nullopt;
            }
            return name;
        }
        if (errno != EEXIST)
            return std::nullopt;  // no permission, no folder, ...
        number = number % kUniqueNumbers + 1;
    }
    return std::nullopt;
}

std::u16string FileSystem::Join(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty())
        return name;
    size_t start = 0;
    while (start < name.size() && name[start] == kSeparator)
        ++start;
    std::u16string joined = folder;
    if (joined.back() != kSeparator)
        joined.push_back(kSeparator);
    joined.append(name, start, std::u16string::npos);
    return joined;
}

std::string FileSystem::TempFolderPath() {
    std::string folder = Environment::Get("TMPDIR").value_or("");
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder.push_back('/');
    return folder;
}

}  // namespace tovrel
