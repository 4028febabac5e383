// An open regular file that this process may read, closed on every path.
// Folders, missing files and files whose mode lets nobody read them are
// refused, whoever runs the process (root included), so that the answers
// are the same for every user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrel {

class ReadableFile {
public:
    static std::optional<ReadableFile> Open(const std::u16string& path);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    // The current size; nothing when it cannot be read.
    std::optional<uint64_t> Size() const;
    // Reads up to count bytes into buffer (fewer at the end of the file);
    // nothing on a read error.
    std::optional<size_t> Read(void* buffer, size_t count) const;

private:
    explicit ReadableFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The path as the system takes it (UTF-8); nothing for a path the system
// cannot name (empty, or with an embedded NUL).
std::optional<std::string> NativePath(const std::u16string& path);

}  // namespace tovrel
