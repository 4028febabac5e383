// An open regular file that this process may read, closed on every path.
// Folders, missing files and files whose mode lets nobody read them are
// refused, whoever runs the process (root included), so that the answers
// are the same for every user. Opened through the current file-system
// backend (FileSystem::Backend()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileHandle.h"

namespace tovrel {

// One thread at a time reads a file; it owns its handle.
class ReadableFile {
public:
    static std::optional<ReadableFile> Open(const std::u16string& path);

    // The current size; nothing when it cannot be read.
    std::optional<uint64_t> Size() const;
    // Reads up to count bytes into buffer (fewer at the end of the file);
    // nothing on a read error.
    std::optional<size_t> Read(void* buffer, size_t count) const;
    // Reads exactly count bytes, which must be the rest of the file: false
    // on a read error and when the file ends before or goes on after them
    // (it shrank or grew since its size was taken).
    bool ReadExactly(void* buffer, size_t count) const;

private:
    explicit ReadableFile(std::unique_ptr<FileHandle> file) : file_(std::move(file)) {}
    std::unique_ptr<FileHandle> file_;
};

}  // namespace tovrel
