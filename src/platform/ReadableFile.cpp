/*
 * Opens a file through the current backend and forwards reads to its handle, whose position
 * advances, so each read continues where the last ended.
 */
#include "platform/ReadableFile.h"

#include "platform/FileSystem.h"

namespace tovrel {

std::optional<ReadableFile> ReadableFile::Open(const std::u16string& path) {
    std::unique_ptr<FileHandle> file = FileSystem::Backend().OpenForReading(path);
    if (!file)
        return std::nullopt;
    return ReadableFile(std::move(file));
}

std::optional<uint64_t> ReadableFile::Size() const {
    return file_->Size();
}

std::optional<size_t> ReadableFile::Read(void* buffer, size_t count) const {
    return file_->Read(buffer, count);
}

bool ReadableFile::ReadExactly(void* buffer, size_t count) const {
    const std::optional<size_t> read = file_->Read(buffer, count);
    // A short read counts as failure; it is not continued.
    if (!read || *read != count)
        return false;
    // Probes for one more byte: 0 read means the file ended exactly at count.
    char more = 0;
    const std::optional<size_t> after = file_->Read(&more, 1);
    return after && *after == 0;
}

}  // namespace tovrel
