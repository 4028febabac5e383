/*
 * Carries out file operations through one current backend, the platform's own or a replacement,
 * and builds the larger ones from its small steps. An atomic write opens the target's folder,
 * writes, flushes and closes a temporary file there, then moves it onto the target's name, so a
 * failure before the move leaves the target as it was. Failures come back as values, with the
 * reason taken from errno, which is therefore cleared before a step and read right after it.
 * Temporary names come from a counter shared by all threads, and creation is exclusive, so a name
 * already taken leads to another try.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <tovrel/platform/Utf8.h>
#include "platform/ReadableFile.h"

namespace tovrel {

namespace {

// Null stands for the platform's backend. The pointer is not owned: a replacement must outlive its
// use here.
std::atomic<FileSystemBackend*> g_backend{nullptr};

// The Windows temporary-name call numbers its names with 16 bits.
constexpr unsigned kUniqueNumbers = 0xFFFF;

// Names tried for one temporary file before the folder counts as full.
constexpr int kTemporaryAttempts = 100;

unsigned TimeDerivedStart() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<unsigned>(ticks % kUniqueNumbers) + 1;  // 1 .. 0xFFFF
}

// Unpredictable and different in every process and for every call, so that
// no other process guesses the next name (it could only make the create
// fail, never redirect it) and two processes rarely try the same one.
uint64_t NextTemporaryNumber() {
    // Seeded once per process, on the first call; after that the atomic addition alone gives
    // concurrent callers different numbers.
    static std::atomic<uint64_t> counter{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device() ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }()};
    // An odd step visits every 64-bit number before repeating one.
    return counter.fetch_add(0x9E3779B97F4A7C15ULL);
}

// digits is a minimum width, filled with zeros: 0x1A gives "1A" for 1 and "000000000000001A" for
// 16. The buffer has room for the 16 digits a 64-bit value can need.
std::u16string Hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return Utf8::ToUtf16(text);
}

// Creates a file exclusively under a fresh temporary name, trying other
// names while one is taken. pathOf turns the name into what create takes.
template <typename PathOf, typename Create>
std::optional<NamedFile> CreateUnderFreshName(PathOf pathOf, Create create) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::u16string path =
            pathOf(FileSystem::kTemporaryPrefix + Hex(NextTemporaryNumber(), 16) + u".tmp");
        CreatedFile created = create(path);
        if (created.outcome == CreateOutcome::kDone)
            return NamedFile{std::move(path), std::move(created.file)};
        // Only a taken name is worth another try; other failures would most likely meet the next
        // name too.
        if (created.outcome != CreateOutcome::kExists)
            return std::nullopt;
    }
    return std::nullopt;
}

using FileSystem::WriteFailure;

// The system's reason for the call that just failed. errno tells it on
// POSIX; the Windows calls leave no reason there.
std::string SystemReason(int error) {
#ifdef _WIN32
    (void)error;
    return std::string();
#else
    return error != 0 ? std::string(std::strerror(error)) : std::string();
#endif
}

WriteFailure Failed(const char* step, int error) {
    return WriteFailure{step, SystemReason(error)};
}

// Going through char8_t makes the path constructor read the bytes as UTF-8 on every platform,
// whatever the narrow encoding is.
std::filesystem::path NativePathOf(const std::u16string& path) {
    const std::string utf8 = Utf8::FromUtf16(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The target split into its folder (the current one for a bare name) and
// its name in that folder.
std::pair<std::u16string, std::u16string> FolderAndName(const std::u16string& path) {
    // With '/' as separator, "a/b.txt" gives "a" and "b.txt", "b.txt" gives "." and "b.txt", and
    // "a/" gives an empty name, which the caller has to refuse.
    size_t last = path.size();
    while (last > 0 && !FileSystem::IsSeparator(path[last - 1]))
        --last;
    std::u16string folder = FileSystem::FolderOf(path);
    return {folder.empty() ? std::u16string(u".") : folder, path.substr(last)};
}

}  // namespace

// With a reason the sentence reads "step: reason."; without one the colon is left out too.
std::string FileSystem::WriteFailure::Sentence() const {
    return reason.empty() ? step + "." : step + ": " + reason + ".";
}

// Answers from the file's type and permissions, without trying anything. The status call follows
// symbolic links, so a link is judged by what it points to.
bool FileSystemBackend::MayReplace(const std::u16string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(NativePathOf(path), error);
    // Tested before the error code, since the library may set that for a missing file as well, and
    // a free name may be taken.
    if (status.type() == fs::file_type::not_found)
        return true;
    if (error || status.type() == fs::file_type::directory)
        return false;
    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A regular file without any write bit counts as read-only: mode 0444 is refused, 0644
    // accepted. Only regular files are judged by their bits.
    return status.type() != fs::file_type::regular ||
           (status.permissions() & kAnyWrite) != fs::perms::none;
}

// Moves from to to without losing a file already there: that file is first set aside as keepAs.
// kept becomes true only when the whole move succeeded and the old file now lies under keepAs.
bool FileSystemBackend::MoveKeepingIn(FolderHandle& folder, const std::u16string& from,
                                      const std::u16string& to, const std::u16string& keepAs,
                                      bool& kept) {
    kept = false;
    switch (MoveNoReplaceIn(folder, from, to)) {
        case CreateOutcome::kDone:
            return true;
        case CreateOutcome::kFailed:
            return false;
        case CreateOutcome::kExists:
            break;
    }
    // Setting the old file aside also refuses to overwrite, so a taken keepAs ends the move with
    // both files untouched.
    if (!MayReplaceIn(folder, to) || MoveNoReplaceIn(folder, to, keepAs) != CreateOutcome::kDone)
        return false;
    // The name was free a moment ago, but another process may have taken it; this second try
    // therefore does not replace either.
    if (MoveNoReplaceIn(folder, from, to) == CreateOutcome::kDone) {
        kept = true;
        return true;
    }
    MoveNoReplaceIn(folder, keepAs, to);  // back, as nothing took the name
    return false;
}

// Looked up afresh on each call, so a replacement takes effect from the next operation on, even in
// the middle of a longer one.
FileSystemBackend& FileSystem::Backend() {
    FileSystemBackend* const replaced = g_backend.load();
    return replaced != nullptr ? *replaced : FileSystemBackend::Platform();
}

// Returns the previous replacement, or null if there was none, so that a caller can put it back
// afterwards. Passing null returns to the platform's backend.
FileSystemBackend* FileSystem::ReplaceBackend(FileSystemBackend* backend) {
    return g_backend.exchange(backend);
}

bool FileSystem::PathExists(const std::u16string& path) {
    return Backend().PathExists(path);
}

bool FileSystem::IsDirectory(const std::u16string& path) {
    return Backend().IsDirectory(path);
}

std::optional<uint64_t> FileSystem::ReadableFileSize(const std::u16string& path) {
    const std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file)
        return std::nullopt;
    return file->Size();
}

// Gives the whole content or nothing: the size is taken from the open file, and a read that cannot
// fill that size discards the bytes.
std::optional<std::string> FileSystem::ReadWholeFile(const std::u16string& path) {
    const std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file)
        return std::nullopt;
    const std::optional<uint64_t> size = file->Size();
    // This check also keeps the cast to size_t below from cutting off a large size where size_t
    // has 32 bits.
    if (!size || *size > std::string().max_size())
        return std::nullopt;
    std::string bytes(static_cast<size_t>(*size), '\0');
    if (!file->ReadExactly(bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

// Returns the new file's name within the folder, already closed, or nothing after trying to remove
// what was made. failure may be null; otherwise it is filled only when nothing is returned.
std::optional<std::u16string> FileSystem::WriteTemporaryIn(FolderHandle& folder,
                                                           std::string_view bytes,
                                                           NewFileAccess access, bool flush,
                                                           WriteFailure* failure) {
    // Without this, a failure that sets no errno would be reported with the reason of some earlier
    // call.
    errno = 0;
    std::optional<NamedFile> created = CreateTemporaryFileIn(folder, access);
    if (!created) {
        if (failure != nullptr)
            *failure = Failed("a temporary file could not be created in the folder", errno);
        return std::nullopt;
    }
    const char* failedStep = nullptr;
    int error = 0;
    try {
        errno = 0;
        if (!created->file->Write(bytes.data(), bytes.size()))
            failedStep = "the file could not be written";
        else if (flush && !created->file->Flush())
            failedStep = "the file could not be flushed to the device";
        // Saved at once, because the close and the removal below may change errno.
        error = errno;
    } catch (...) {
        // Closed before the removal, as Windows commonly refuses to delete an open file. The
        // caller never learns the name when an exception leaves here, so this is the last chance
        // to clean up.
        created->file->Close();
        DeleteFileIn(folder, created->path);
        throw;
    }
    // A close that fails may have lost bytes: the file is not complete.
    errno = 0;
    // The close comes first in the condition so that it runs even after a failed write; the
    // earlier failure is still the one reported.
    if (!created->file->Close() && failedStep == nullptr) {
        failedStep = "the file could not be closed";
        error = errno;
    }
    if (failedStep == nullptr)
        return std::move(created->path);
    // A removal that failed (for lack of memory, say) is tried once more.
    if (!DeleteFileIn(folder, created->path))
        DeleteFileIn(folder, created->path);
    if (failure != nullptr)
        *failure = Failed(failedStep, error);
    return std::nullopt;
}

// Returns nothing on success and the failure otherwise, so a result that tests true means the
// write failed.
std::optional<WriteFailure> FileSystem::WriteAtomically(const std::u16string& path,
                                                        std::string_view bytes,
                                                        bool replaceExisting) {
    const auto [folderPath, name] = FolderAndName(path);
    // These names denote a folder or nothing at all, so they are refused before any file is made.
    if (name.empty() || name == u"." || name == u"..")
        return WriteFailure{"the path names no file", ""};
    errno = 0;
    // The temporary file is created and moved through this one handle, so both names lie in the
    // same folder and the move need not copy between file systems.
    const std::unique_ptr<FolderHandle> folder = OpenFolder(folderPath);
    if (!folder)
        return Failed("the folder could not be opened", errno);
    // A file it replaces may be private: until the move hands on that
    // file's permissions, nobody else may open the new one.
    const NewFileAccess access =
        replaceExisting && HonoursNewFileAccess() && IsRegularFileIn(*folder, name)
            ? NewFileAccess::kOwnerOnly
            : NewFileAccess::kPlain;
    WriteFailure failure;
    // Flushed before the move, so that the final name never stands for content that has not yet
    // reached the device.
    const std::optional<std::u16string> temporary =
        WriteTemporaryIn(*folder, bytes, access, true, &failure);
    if (!temporary)
        return failure;
    errno = 0;
    std::optional<WriteFailure> moveFailure;
    if (replaceExisting) {
        if (!MoveReplacingIn(*folder, *temporary, name))
            moveFailure = Failed(IsDirectory(path) ? "a folder has the file's name"
                                                   : "the file could not be put in place",
                                 errno);
    } else {
        // Here the move itself finds out whether the name is taken; a check beforehand would leave
        // a gap in which another process could create the file.
        switch (MoveNoReplaceIn(*folder, *temporary, name)) {
            case CreateOutcome::kDone:
                break;
            case CreateOutcome::kExists:
                moveFailure = WriteFailure{"a file of that name exists", ""};
                break;
            case CreateOutcome::kFailed:
                moveFailure = Failed("the file could not be put in place", errno);
                break;
        }
    }
    // After a successful move the temporary name is gone, so only a failed one leaves something to
    // remove. As above, the removal gets a second try.
    if (moveFailure && !DeleteFileIn(*folder, *temporary))
        DeleteFileIn(*folder, *temporary);
    return moveFailure;
}

bool FileSystem::WriteWholeFile(const std::u16string& path, const void* data, size_t count) {
    if (path.empty() || (data == nullptr && count != 0))
        return false;
    // Null data is allowed with a count of 0 and writes an empty file. The negation turns "no
    // failure" into true.
    return !WriteAtomically(
        path, std::string_view(static_cast<const char*>(data), data == nullptr ? 0 : count), true);
}

// Makes an empty file and fails if the name is taken. When the close fails, the file is removed
// again, as the caller is told that none was created.
bool FileSystem::CreateNewFile(const std::u16string& path) {
    CreatedFile created = Backend().CreateExclusive(path);
    if (created.outcome != CreateOutcome::kDone)
        return false;
    if (!created.file->Close()) {
        DeleteFile(path);
        return false;
    }
    return true;
}

// Turns exceptions into false, so that cleaning up cannot hide the error that made it necessary.
bool FileSystem::DeleteFile(const std::u16string& path) noexcept {
    try {
        return Backend().RemoveFile(path);
    } catch (...) {
        return false;
    }
}

// Creates an empty file and returns its full path. For the prefix "report" and the number 0x1A2B
// the name is "rep1A2B.TMP".
std::optional<std::u16string> FileSystem::CreateUniqueFile(const std::u16string& folder,
                                                           const std::u16string& prefix) {
    if (folder.empty() || !IsDirectory(folder))
        return std::nullopt;
    // As on Windows, only the first three characters of the prefix count.
    const std::u16string shortPrefix = prefix.substr(0, 3);
    unsigned number = TimeDerivedStart();
    for (unsigned attempt = 0; attempt < kUniqueNumbers; ++attempt) {
        // The result holds the name before the file exists: once the file
        // is made, nothing may allocate, or a failure would leave a file
        // nobody knows the name of.
        std::optional<std::u16string> name = Join(folder, shortPrefix + Hex(number, 1) + u".TMP");
        CreatedFile created = Backend().CreateExclusive(*name);
        if (created.outcome == CreateOutcome::kDone) {
            if (!created.file->Close()) {
                DeleteFile(*name);
                return std::nullopt;
            }
            return name;
        }
        if (created.outcome != CreateOutcome::kExists)
            return std::nullopt;  // no permission, no folder, ...
        // Steps through 1 to 0xFFFF and from 0xFFFF back to 1, never giving 0. With as many
        // attempts as numbers, each is tried once before giving up.
        number = number % kUniqueNumbers + 1;
    }
    return std::nullopt;
}

// The returned path includes the folder, unlike that of CreateTemporaryFileIn, which is a bare
// name to be used with the same folder handle.
std::optional<NamedFile> FileSystem::CreateTemporaryFile(const std::u16string& folder) {
    return CreateUnderFreshName(
        [&folder](const std::u16string& name) { return Join(folder, name); },
        [](const std::u16string& path) { return Backend().CreateExclusive(path); });
}

std::optional<NamedFile> FileSystem::CreateTemporaryFileIn(FolderHandle& folder,
                                                           NewFileAccess access) {
    return CreateUnderFreshName([](const std::u16string& name) { return name; },
                                [&folder, access](const std::u16string& name) {
                                    return Backend().CreateExclusiveIn(folder, name, access);
                                });
}

std::unique_ptr<FolderHandle> FileSystem::OpenFolder(const std::u16string& path) {
    return Backend().OpenFolder(path);
}

bool FileSystem::NamesFolder(FolderHandle& folder, const std::u16string& path) {
    return Backend().NamesFolder(folder, path);
}

bool FileSystem::IsRegularFileIn(FolderHandle& folder, const std::u16string& name) {
    return Backend().IsRegularFileIn(folder, name);
}

bool FileSystem::HonoursNewFileAccess() {
    return Backend().HonoursNewFileAccess();
}

// Does not throw, for the same reason as DeleteFile; WriteTemporaryIn calls it while another
// exception is being handled.
bool FileSystem::DeleteFileIn(FolderHandle& folder, const std::u16string& name) noexcept {
    try {
        return Backend().RemoveFileIn(folder, name);
    } catch (...) {
        return false;
    }
}

bool FileSystem::MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                                 const std::u16string& to) {
    return Backend().MoveReplacingIn(folder, from, to);
}

CreateOutcome FileSystem::MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                          const std::u16string& to) {
    return Backend().MoveNoReplaceIn(folder, from, to);
}

// result.kept is set only when an old file was set aside; it names that file in the folder, where
// it stays until someone removes it.
FileSystem::KeptMove FileSystem::MoveKeepingIn(FolderHandle& folder, const std::u16string& from,
                                               const std::u16string& to) {
    // A fresh name of 64 random bits: one that is taken fails the move, as
    // no other process can guess it.
    KeptMove result;
    std::u16string keepAs = kTemporaryPrefix + Hex(NextTemporaryNumber(), 16) + u".tmp";
    bool kept = false;
    result.moved = Backend().MoveKeepingIn(folder, from, to, keepAs, kept);
    if (result.moved && kept)
        result.kept = std::move(keepAs);
    return result;
}

bool FileSystem::MayReplaceIn(FolderHandle& folder, const std::u16string& name) {
    return Backend().MayReplaceIn(folder, name);
}

bool FileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    return Backend().MoveReplacing(from, to);
}

CreateOutcome FileSystem::MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    return Backend().MoveNoReplace(from, to);
}

bool FileSystem::MayReplace(const std::u16string& path) {
    return Backend().MayReplace(path);
}

// Puts exactly one separator between the parts when the folder does not already end in several:
// "a" or "a/" with "b" or "/b" gives "a/b". An empty folder returns the name unchanged, leading
// separators included.
std::u16string FileSystem::Join(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty())
        return name;
    size_t start = 0;
    while (start < name.size() && IsSeparator(name[start]))
        ++start;
    std::u16string joined = folder;
    if (!IsSeparator(joined.back()))
        joined.push_back(kSeparator);
    joined.append(name, start, std::u16string::npos);
    return joined;
}

// Cuts at the last separator: "a/b" gives "a", and "b" gives an empty string, which FolderAndName
// turns into ".".
std::u16string FileSystem::FolderOf(const std::u16string& path) {
    size_t last = path.size();
    while (last > 0 && !IsSeparator(path[last - 1]))
        --last;
    if (last-- == 0)
        return std::u16string();
    // A separator at the very start is the root and is kept: "/b" gives "/", not the empty string
    // that means no folder.
    return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

}  // namespace tovrel
