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

// Who may read a file just created.
enum class NewFileAccess {
    kPlain,      // the mode of a plain new file (0666 less the umask)
    kOwnerOnly,  // only its owner (0600): it is to replace a file that may be private
};

// A folder opened once by its path. Files created, removed and renamed
// through it stay in that folder, whatever later happens to the path (the
// folder renamed, a link put under its name). Closed when destroyed; used
// by one thread at a time, and only with the backend that opened it.
class FolderHandle {
public:
    virtual ~FolderHandle() = default;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

protected:
    FolderHandle() = default;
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
    // an existing regular file that the caller could not open for writing,
    // as such a file is not replaced:
    // - POSIX, not root: faccessat(W_OK, AT_EACCESS) (mode bits and ACLs).
    // - POSIX, root: only what the mode bits let root write if it honoured
    //   them (the owner's bits when root owns the file, else the group's
    //   when root is in its group, else the others'), so that a run as
    //   root never replaces a user's file that the user kept to themselves.
    // - Windows: the read-only attribute.
    // A regular file replaced on POSIX hands on its permission bits (0777)
    // and, where the caller may set it, its group to the file moved over
    // it; a private document stays private (`from` keeps the mode it was
    // given when the rename itself then fails). POSIX: rename(2) after
    // lstat of `to`. Windows: MoveFileExW, with MOVEFILE_REPLACE_EXISTING
    // once the name is found taken. Neither flushes anything to the device.
    virtual bool MoveReplacing(const std::u16string& from, const std::u16string& to) = 0;

    // Whether MoveReplacing would be allowed to replace what path names
    // (links followed): true for no entry; false for a folder and for an
    // existing regular file the caller could not open for writing (the rule
    // of MoveReplacing). The platform's own form (std::filesystem): false
    // where the file's permissions let nobody write it, which on Windows is
    // the read-only attribute; POSIX applies MoveReplacing's own rule. For
    // a caller that refuses a target before any work; the move itself
    // checks again.
    virtual bool MayReplace(const std::u16string& path);

    // Renames the file `from` to `to` (same folder) only when no entry has
    // the name `to` (a dangling link counts as an entry); the test and the
    // rename are one step, so that two processes can never both take the
    // name. kExists when the name is taken, `from` then stays. POSIX:
    // renameat2(RENAME_NOREPLACE), or link(2) + unlink(2) where the file
    // system does not support it. Windows: MoveFileExW without
    // MOVEFILE_REPLACE_EXISTING; in an opened folder (below), a rename
    // relative to the folder's handle.
    virtual CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to) = 0;

    // Opens the folder named by path (following links, as the name meant
    // that folder when it was given). Nothing when it is not a folder or
    // cannot be opened. POSIX: open(O_PATH | O_DIRECTORY). Windows:
    // CreateFileW with FILE_FLAG_BACKUP_SEMANTICS, not sharing deletion, so
    // that the folder cannot be renamed or removed while it is open.
    virtual std::unique_ptr<FolderHandle> OpenFolder(const std::u16string& path) = 0;
    // True when path (links followed) still names the opened folder.
    virtual bool NamesFolder(FolderHandle& folder, const std::u16string& path) = 0;

    // The operations below and above, for a plain name (no separator, not
    // "." or "..", which fail as a missing file) in an opened folder;
    // POSIX: fstatat, openat, unlinkat, renameat, renameat2, linkat. The
    // file created gets the access asked for.
    // True when name is a regular file of the folder (a link is not).
    virtual bool IsRegularFileIn(FolderHandle& folder, const std::u16string& name) = 0;
    // Whether the access asked for a new file changes who may read it
    // (POSIX: its mode); where it does not (Windows: a new file takes the
    // folder's access), nobody need look for a file it might replace.
    virtual bool HonoursNewFileAccess() const { return true; }
    virtual CreatedFile CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                          NewFileAccess access) = 0;
    virtual bool RemoveFileIn(FolderHandle& folder, const std::u16string& name) = 0;
    virtual bool MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                                 const std::u16string& to) = 0;
    virtual CreateOutcome MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                          const std::u16string& to) = 0;
    // Whether MoveReplacingIn would replace the entry `name` (a link
    // itself, never followed): true for no entry and a link; false for a
    // folder and a regular file the caller could not open for writing (the
    // rule of MoveReplacing).
    virtual bool MayReplaceIn(FolderHandle& folder, const std::u16string& name) = 0;
    // As MoveReplacingIn (the same rule, the same hand-over of permissions),
    // except that the entry at `to`, if any, is not removed: it is renamed
    // to keepAs, a free name of the folder, so that MoveReplacingIn(keepAs,
    // to) can put it back. kept tells whether there was an entry to keep.
    // False, changing nothing (`from` may have taken the old file's mode),
    // where MoveReplacingIn would fail and when keepAs is taken. The base's
    // own form is made of the moves that refuse a taken name and
    // MayReplaceIn: while it works, the name `to` is briefly free, and no
    // permissions are handed on (a backend that does not honour the access
    // of new files needs none); POSIX keeps the old file under keepAs by a
    // second link before the rename, so that `to` always names a file.
    virtual bool MoveKeepingIn(FolderHandle& folder, const std::u16string& from,
                               const std::u16string& to, const std::u16string& keepAs, bool& kept);

    // The platform's own backend, which lives as long as the process.
    static FileSystemBackend& Platform();

protected:
    FileSystemBackend() = default;
};

}  // namespace tovrel
