// File services the component takes from the platform. Paths are UTF-16
// texts; on Linux they are passed to the system as UTF-8 and "/" separates
// folders; on Windows they go to the system's wide-character calls and "\\"
// separates folders ("/" is taken as well). Every call goes to the current FileSystemBackend (see
// there for the rules common to all of them), so that tests can put one in place that fails at a
// chosen call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystemBackend.h"

namespace tovrel {

// A file just created under the given name, open for writing.
struct NamedFile {
    std::u16string path;
    std::unique_ptr<FileHandle> file;
};

// Any thread may call these; the backend is replaced only while no run
// is in progress.
namespace FileSystem {

#ifdef _WIN32
inline constexpr char16_t kSeparator = u'\\';
inline constexpr char16_t kOtherSeparator = u'/';  // also taken on Windows
#else
inline constexpr char16_t kSeparator = u'/';
inline constexpr char16_t kOtherSeparator = kSeparator;
#endif
constexpr bool IsSeparator(char16_t c) {
    return c == kSeparator || c == kOtherSeparator;
}

// The backend of every call below.
FileSystemBackend& Backend();
// Puts backend in the place of the current one and returns the one it
// replaces (null for the platform's). Null puts the platform's back.
// The backend is not owned and must outlive its use; replace it only
// while no run is in progress (tests do).
FileSystemBackend* ReplaceBackend(FileSystemBackend* backend);

// A path of any kind exists (file, folder, other, a dangling link).
bool PathExists(const std::u16string& path);
bool IsDirectory(const std::u16string& path);
// Size of an existing regular file that this process may read;
// nothing for folders, missing or unreadable files.
std::optional<uint64_t> ReadableFileSize(const std::u16string& path);
// Whole content of an existing regular file; nothing when it cannot be
// opened or read, or when its size changes while it is read.
std::optional<std::string> ReadWholeFile(const std::u16string& path);
// Why WriteAtomically or WriteTemporaryIn failed: the step that failed,
// as a sentence, and the system's reason where it gave one (else empty).
struct WriteFailure {
    std::string step;
    std::string reason;
    // "step: reason." or "step."
    std::string Sentence() const;
};

// The one writer of whole files: the bytes go to a new file under a fresh
// temporary name in the target's folder (opened once, see FolderHandle),
// which is flushed to the device, closed and then moved over the target
// (MoveReplacingIn: a link under the name is replaced, never followed; a
// regular file replaced hands on its permissions and is replaced only
// where the caller could write it). Without replaceExisting an entry of
// the target's name makes it fail (MoveNoReplaceIn: the test and the move
// are one step). Nothing when the file was written; otherwise what failed,
// and then the target is as it was and no temporary file is left.
// std::bad_alloc may pass through.
std::optional<WriteFailure> WriteAtomically(const std::u16string& path, std::string_view bytes,
                                            bool replaceExisting);
// WriteAtomically replacing an existing file; false when it failed.
bool WriteWholeFile(const std::u16string& path, const void* data, size_t count);
// The first half of WriteAtomically, for a caller that moves the file into
// place later (the staging of a conversion's files): writes the bytes to a
// new file under a fresh temporary name in the folder, with the access
// asked for, flushes it to the device when flush is set, and closes it.
// Its name in the folder, or nothing, with what failed in failure (when
// given); then no file of this call is left. An exception thrown by the
// backend's handle passes through, the file removed.
std::optional<std::u16string> WriteTemporaryIn(FolderHandle& folder, std::string_view bytes,
                                               NewFileAccess access, bool flush,
                                               WriteFailure* failure = nullptr);
// Creates an empty file only when no entry of that name exists
// (exclusive, a link is never followed).
bool CreateNewFile(const std::u16string& path);
// Removes a file or a link itself; false when nothing was removed.
// Never throws (a removal that fails for lack of memory is a failed
// removal), so that destructors may call it.
bool DeleteFile(const std::u16string& path) noexcept;
// Creates a uniquely named empty file in the folder and returns its full
// name (the Windows temporary-name call with unique number 0).
std::optional<std::u16string> CreateUniqueFile(const std::u16string& folder,
                                               const std::u16string& prefix);
// Creates a new file exclusively in the folder under a fresh name of
// the form kTemporaryPrefix + 16 hexadecimal digits + ".tmp", trying
// other names while one is taken. Nothing when the folder does not
// take new files (missing, no permission, full) or no name is free;
// then no file was created.
std::optional<NamedFile> CreateTemporaryFile(const std::u16string& folder);
bool MoveReplacing(const std::u16string& from, const std::u16string& to);
CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to);
// The backend's FileSystemBackend::MayReplace.
bool MayReplace(const std::u16string& path);

// The same work relative to a folder opened once (see FolderHandle), for
// plain names of its entries: whatever happens to the folder's path, the
// files stay in that folder. OpenFolder gives nothing when path is not a
// folder that can be opened; NamesFolder says whether path still names it.
std::unique_ptr<FolderHandle> OpenFolder(const std::u16string& path);
bool NamesFolder(FolderHandle& folder, const std::u16string& path);
bool IsRegularFileIn(FolderHandle& folder, const std::u16string& name);
// The backend's FileSystemBackend::HonoursNewFileAccess.
bool HonoursNewFileAccess();
// As CreateTemporaryFile; the result's path is the file's name in the
// folder, and the file gets the access asked for.
std::optional<NamedFile> CreateTemporaryFileIn(FolderHandle& folder, NewFileAccess access);
// As DeleteFile: never throws.
bool DeleteFileIn(FolderHandle& folder, const std::u16string& name) noexcept;
bool MoveReplacingIn(FolderHandle& folder, const std::u16string& from, const std::u16string& to);
CreateOutcome MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                              const std::u16string& to);
bool MayReplaceIn(FolderHandle& folder, const std::u16string& name);
// How MoveKeepingIn ended: whether `from` now has the name `to`, and the
// name (in the folder) of the entry it replaced, kept under a fresh
// temporary name; nothing when the name was free.
struct KeptMove {
    bool moved = false;
    std::optional<std::u16string> kept;
};
// The backend's MoveKeepingIn, with a fresh temporary name for what it
// keeps. Moving the kept entry back (MoveReplacingIn) undoes it.
KeptMove MoveKeepingIn(FolderHandle& folder, const std::u16string& from, const std::u16string& to);

// folder + separator + name (no separator doubled).
std::u16string Join(const std::u16string& folder, const std::u16string& name);
// The folder part of a path, without the last separator; empty for a
// bare name.
std::u16string FolderOf(const std::u16string& path);
// The user's temporary folder ($TMPDIR, else /tmp), ending with "/"; on
// Windows the system's, ending with "\\", in UTF-8 (as AppendOnlyFile
// takes it).
std::string TempFolderPath();

// Names of temporary files start with it; no name of a document or a
// result list does.
inline constexpr char16_t kTemporaryPrefix[] = u"~tovrel-";

}  // namespace FileSystem

}  // namespace tovrel
