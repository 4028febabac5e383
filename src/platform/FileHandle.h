// An open file of the platform's file system, as handed out by a
// FileSystemBackend. The handle owns the open file: destroying it closes
// the file (ignoring a failure to close); Close reports that failure.
// A handle is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovrel {

class FileHandle {
public:
    virtual ~FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // The file's current size in bytes; nothing when it cannot be taken.
    virtual std::optional<uint64_t> Size() = 0;
    // Reads up to count bytes from the current position on; fewer only at
    // the end of the file (0 there). Interrupted reads are resumed.
    // Nothing on a read error; the position is then undefined.
    virtual std::optional<size_t> Read(void* buffer, size_t count) = 0;
    // Writes all count bytes at the current position (a short write is
    // continued). False when not every byte could be written (a full disk,
    // a quota, an I/O error); what was written stays in the file.
    virtual bool Write(const void* data, size_t count) = 0;
    // Makes every byte written so far durable on the storage device
    // (fsync; FlushFileBuffers), so that a later rename never exposes a
    // file whose content is still missing. False on failure.
    virtual bool Flush() = 0;
    // Closes the file. False when the close reports an error (for example
    // a deferred write error of a network file system): the content must
    // then be taken as not written. Every operation after Close fails;
    // a second Close returns false.
    virtual bool Close() = 0;

protected:
    FileHandle() = default;
};

}  // namespace tovrel
