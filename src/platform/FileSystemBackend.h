// The primitives of the platform's file system that the component uses.
// FileSystem (the static API the component calls) forwards every call to
// the current backend: the platform's own (PosixFileSystem on Linux) unless
// a test has put another one in its place, for instance one that fails at a
// chosen call.
//
// Common rules for every operation:
// - Paths are UTF-16 texts. A path the system cannot name (empty, or with
//   an embedded NUL) makes the operation fail as for a missing file.
// - A failure leaves nothing behind: an operation that returns a failure
//   has created, removed and renamed nothing.
// - Operations never throw for file-system failures; std::bad_alloc may
//   pass through.
// - Every operation may be called from any thread at the same time.
#pragma once

#include <memory>
#include <string>

#include "platform/FileHandle.h"

namespace tovrel {

// How a create or a move that must not replace anything ended.
enum class CreateOutcome {
    kDone,
    kExists,  // an entry of that name (file, folder, link, dangling or not) is there
    kFailed,  // any other reason: no such folder, no permission, ...
};

struct CreatedFile {
    CreateOutcome outcome = CreateOutcome::kFailed;
    std::unique_ptr<FileHandle> file;  // open for writing when outcome is kDone
};

class FileSystemBackend {
public:
    virtual ~FileSystemBackend() = default;

    // True when an entry of any kind has that name: a file, a folder,
    // another kind of entry, or a symbolic link, even one whose target is
    // missing (a name taken by a dangling link is not free).
    virtual bool PathExists(const std::u16string& path) = 0;
    // True when the path names a folder, following symbolic links.
    virtual bool IsDirectory(const std::u16string& path) = 0;

    // Opens an existing regular file for reading, sharing it for reading
    // with others; symbolic links are followed. Nothing for a missing
    // file, a folder, a device or pipe (without blocking on it), and a file
    // whose mode lets nobody read it, whoever runs the process (root
    // included), so that the answers are the same for every user.
    virtual std::unique_ptr<FileHandle> OpenForReading(const std::u16string& path) = 0;

    // Creates a new, empty regular file and opens it for writing, not
    // shared with other writers. Exclusive: when any entry of that name
    // exists (a symbolic link included, dangling or not, which is never
    // followed), nothing is created and the outcome is kExists. The file
    // gets the mode of a plain new file (0666 less the umask; normal
    // attributes on Windows). POSIX: open(O_WRONLY | O_CREAT | O_EXCL |
    // O_NOFOLLOW | O_CLOEXEC). Windows: CreateFileW with CREATE_NEW and
    // FILE_FLAG_OPEN_REPARSE_POINT.
    virtual CreatedFile CreateExclusive(const std::u16string& path) = 0;

    // Removes a file, or a symbolic link itself (never its target). False
    // when nothing was removed: missing, a folder, no permission.
    virtual bool RemoveFile(const std::u16string& path) = 0;

    // Renames the file `from` to `to` in one step; both are in the same
    // folder. An entry under `to` that is a file or a symbolic link is
    // replaced (a link itself, never its target, and whatever the link
    // points to); readers see either the old or the new file, never a
    // mix. Fails, changing nothing, when `to` is a folder, and when `to` is
    // an existing regular file that is read-only (no write permission for
    // anyone on POSIX; the read-only attribute on Windows), as a file that
    // cannot be opened for writing is not replaced. POSIX: rename(2) after
    // lstat of `to`. Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING |
    // MOVEFILE_WRITE_THROUGH.
    virtual bool MoveReplacing(const std::u16string& from, const std::u16string& to) = 0;

    // Renames the file `from` to `to` (same folder) only when no entry has
    // the name `to` (a dangling link counts as an entry); the test and the
    // rename are one step, so that two processes can never both take the
    // name. kExists when the name is taken, `from` then stays. POSIX:
    // renameat2(RENAME_NOREPLACE), or link(2) + unlink(2) where the file
    // system does not support it. Windows: MoveFileExW without
    // MOVEFILE_REPLACE_EXISTING.
    virtual CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to) = 0;

    // The platform's own backend, which lives as long as the process.
    static FileSystemBackend& Platform();

protected:
    FileSystemBackend() = default;
};

}  // namespace tovrel
