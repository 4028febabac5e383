/*
 * Puts one checkpoint, Enter, in front of the platform's file calls, so that a test can make a
 * chosen one fail. Enter numbers the call, and the platform is reached normally only when it
 * answers false. Opened files come back in a wrapper that sends its own calls through the same
 * Enter, so it must not outlive the file system it refers to. Opened folders are wrapped too, to
 * remember the path that calls inside them are recorded under. The questions about replacing a
 * file or honouring access skip Enter and take no number.
 */
#include "FaultyFileSystem.h"

#include "platform/FileSystem.h"

namespace tovrel::test {

namespace {

// Picks the calls that ReadOnlyFrom refuses. Flush belongs to them because it completes a write;
// Close does not, so a handle can still be closed once the folder is read-only.
bool Changes(FileCall call) {
    switch (call) {
        case FileCall::kCreateExclusive:
        case FileCall::kRemoveFile:
        case FileCall::kMoveReplacing:
        case FileCall::kMoveNoReplace:
        case FileCall::kWrite:
        case FileCall::kFlush:
            return true;
        default:
            return false;
    }
}

// Made empty and given its file by Wrap once the platform has opened one. Every other method uses
// file_ unchecked, so a handle must not be handed out before Wrap.
class FaultyHandle final : public FileHandle {
public:
    FaultyHandle(FaultyFileSystem& owner, std::u16string path)
        : owner_(owner), path_(std::move(path)) {}
    void Wrap(std::unique_ptr<FileHandle> file) { file_ = std::move(file); }

    std::optional<uint64_t> Size() override {
        if (owner_.Enter(FileCall::kSize, path_))
            return std::nullopt;
        return file_->Size();
    }
    std::optional<size_t> Read(void* buffer, size_t count) override {
        if (owner_.Enter(FileCall::kRead, path_))
            return std::nullopt;
        return file_->Read(buffer, count);
    }
    bool Write(const void* data, size_t count) override {
        if (owner_.Enter(FileCall::kWrite, path_)) {
            // Half is rounded down: 5 bytes leave 2 in the file, 1 byte leaves none. The result is
            // ignored since the caller is told of a failure anyway.
            file_->Write(data, count / 2);
            return false;
        }
        return file_->Write(data, count);
    }
    bool Flush() override { return !owner_.Enter(FileCall::kFlush, path_) && file_->Flush(); }
    bool Close() override {
        // Enter runs first, so `before` still finds the file open. Its answer is stored because a
        // short circuit as in Flush would skip the platform's close.
        const bool fails = owner_.Enter(FileCall::kClose, path_);
        const bool closed = file_->Close();  // closed either way, as a failing close does
        return !fails && closed;
    }

private:
    FaultyFileSystem& owner_;
    std::unique_ptr<FileHandle> file_;
    std::u16string path_;
};

// The platform's folder with the path it was opened by.
class FaultyFolder final : public FolderHandle {
public:
    FaultyFolder(std::u16string openedBy, std::unique_ptr<FolderHandle> platformFolder)
        : path(std::move(openedBy)), folder(std::move(platformFolder)) {}
    const std::u16string path;
    const std::unique_ptr<FolderHandle> folder;
};

// The cast is unchecked: the folder must come from OpenFolder below, not from another backend.
FaultyFolder& Faulty(FolderHandle& folder) {
    return static_cast<FaultyFolder&>(folder);
}

// Serves only for recording and choosing calls; the platform still gets the folder and the bare
// name. The path is the one used at opening, even if the folder has been renamed since.
std::u16string PathIn(FolderHandle& folder, const std::u16string& name) {
    return FileSystem::Join(Faulty(folder).path, name);
}

}  // namespace

// The switch has no default, so that a compiler can warn about a new enumerator without a name
// here.
const char* FileCallName(FileCall call) {
    switch (call) {
        case FileCall::kPathExists:
            return "PathExists";
        case FileCall::kIsDirectory:
            return "IsDirectory";
        case FileCall::kOpenForReading:
            return "OpenForReading";
        case FileCall::kCreateExclusive:
            return "CreateExclusive";
        case FileCall::kRemoveFile:
            return "RemoveFile";
        case FileCall::kMoveReplacing:
            return "MoveReplacing";
        case FileCall::kMoveNoReplace:
            return "MoveNoReplace";
        case FileCall::kOpenFolder:
            return "OpenFolder";
        case FileCall::kNamesFolder:
            return "NamesFolder";
        case FileCall::kSize:
            return "Size";
        case FileCall::kRead:
            return "Read";
        case FileCall::kWrite:
            return "Write";
        case FileCall::kFlush:
            return "Flush";
        case FileCall::kClose:
            return "Close";
    }
    return "?";
}

// Forwards to the platform and not to the previous backend, so with two of these nested the outer
// one sees none of the inner one's calls.
FaultyFileSystem::FaultyFileSystem()
    : platform_(FileSystemBackend::Platform()), previous_(FileSystem::ReplaceBackend(this)) {}

// Nested backends must go in reverse order of creation, or a destroyed one could become current
// again.
FaultyFileSystem::~FaultyFileSystem() {
    FileSystem::ReplaceBackend(previous_);
}

// Numbers run from construction, not from here: after 3 calls, FailCall(5) fails the second call
// to come. A number already used, or 0, fails nothing. This replaces any earlier choice in
// `fails`, including that of ReadOnlyFrom.
void FaultyFileSystem::FailCall(uint64_t n) {
    fails = [n](const FileCallInfo& info) { return info.number == n; };
}

// Calls that pass are numbered as well: with n = 4, a read as call 4 succeeds, a write as call 5
// fails and a read as call 6 succeeds again.
void FaultyFileSystem::ReadOnlyFrom(uint64_t n) {
    fails = [n](const FileCallInfo& info) { return info.number >= n && Changes(info.call); };
}

std::vector<FileCallInfo> FaultyFileSystem::Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

// A call takes its number even if it then fails, and `before` and `fails` see the same record.
// File calls that `before` makes through this backend enter here again and use up numbers of their
// own.
bool FaultyFileSystem::Enter(FileCall call, const std::u16string& path) {
    const FileCallInfo info{call, ++calls_, path};
    if (before)
        before(info);
    if (!fails || !fails(info))
        return false;
    // Locked only after both callbacks, so that they may call Failures() without a deadlock. With
    // several threads the callbacks can overlap, and the list can be out of number order.
    std::lock_guard lock(mutex_);
    failures_.push_back(info);
    return true;
}

// An injected failure answers false, which the caller cannot tell from a missing path.
bool FaultyFileSystem::PathExists(const std::u16string& path) {
    return !Enter(FileCall::kPathExists, path) && platform_.PathExists(path);
}

bool FaultyFileSystem::IsDirectory(const std::u16string& path) {
    return !Enter(FileCall::kIsDirectory, path) && platform_.IsDirectory(path);
}

std::unique_ptr<FileHandle> FaultyFileSystem::OpenForReading(const std::u16string& path) {
    if (Enter(FileCall::kOpenForReading, path))
        return nullptr;
    auto handle = std::make_unique<FaultyHandle>(*this, path);
    std::unique_ptr<FileHandle> file = platform_.OpenForReading(path);
    if (!file)
        return nullptr;
    handle->Wrap(std::move(file));
    return handle;
}

CreatedFile FaultyFileSystem::CreateExclusive(const std::u16string& path) {
    if (Enter(FileCall::kCreateExclusive, path))
        return {};
    // Made first: a failed allocation must not leave a created file behind.
    auto handle = std::make_unique<FaultyHandle>(*this, path);
    CreatedFile created = platform_.CreateExclusive(path);
    // Only the file is swapped for its wrapper; whatever else the platform reported in the result
    // passes through unchanged.
    if (created.file) {
        handle->Wrap(std::move(created.file));
        created.file = std::move(handle);
    }
    return created;
}

bool FaultyFileSystem::RemoveFile(const std::u16string& path) {
    return !Enter(FileCall::kRemoveFile, path) && platform_.RemoveFile(path);
}

// Recorded under the target path, so a test that chooses a move by path must match `to`; the
// source is not in the record.
bool FaultyFileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    return !Enter(FileCall::kMoveReplacing, to) && platform_.MoveReplacing(from, to);
}

CreateOutcome FaultyFileSystem::MoveNoReplace(const std::u16string& from,
                                              const std::u16string& to) {
    if (Enter(FileCall::kMoveNoReplace, to))
        return CreateOutcome::kFailed;
    return platform_.MoveNoReplace(from, to);
}

std::unique_ptr<FolderHandle> FaultyFileSystem::OpenFolder(const std::u16string& path) {
    if (Enter(FileCall::kOpenFolder, path))
        return nullptr;
    std::unique_ptr<FolderHandle> folder = platform_.OpenFolder(path);
    if (!folder)
        return nullptr;
    // Wrapping after the open is enough here: if the allocation throws, the local pointer releases
    // the folder and nothing new is left on disk.
    return std::make_unique<FaultyFolder>(path, std::move(folder));
}

bool FaultyFileSystem::NamesFolder(FolderHandle& folder, const std::u16string& path) {
    return !Enter(FileCall::kNamesFolder, path) &&
           platform_.NamesFolder(*Faulty(folder).folder, path);
}

// There is no kind of its own for this question, so it is counted as kPathExists.
bool FaultyFileSystem::IsRegularFileIn(FolderHandle& folder, const std::u16string& name) {
    return !Enter(FileCall::kPathExists, PathIn(folder, name)) &&
           platform_.IsRegularFileIn(*Faulty(folder).folder, name);
}

CreatedFile FaultyFileSystem::CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                                NewFileAccess access) {
    std::u16string path = PathIn(folder, name);
    if (Enter(FileCall::kCreateExclusive, path))
        return {};
    // The path can be moved only now, after Enter has copied it into its record. The wrapper again
    // precedes the creation.
    auto handle = std::make_unique<FaultyHandle>(*this, std::move(path));
    CreatedFile created = platform_.CreateExclusiveIn(*Faulty(folder).folder, name, access);
    if (created.file) {
        handle->Wrap(std::move(created.file));
        created.file = std::move(handle);
    }
    return created;
}

bool FaultyFileSystem::RemoveFileIn(FolderHandle& folder, const std::u16string& name) {
    return !Enter(FileCall::kRemoveFile, PathIn(folder, name)) &&
           platform_.RemoveFileIn(*Faulty(folder).folder, name);
}

bool FaultyFileSystem::MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                                       const std::u16string& to) {
    return !Enter(FileCall::kMoveReplacing, PathIn(folder, to)) &&
           platform_.MoveReplacingIn(*Faulty(folder).folder, from, to);
}

CreateOutcome FaultyFileSystem::MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                                const std::u16string& to) {
    if (Enter(FileCall::kMoveNoReplace, PathIn(folder, to)))
        return CreateOutcome::kFailed;
    return platform_.MoveNoReplaceIn(*Faulty(folder).folder, from, to);
}

// Takes no number, so extra questions do not shift the calls that FailCall or ReadOnlyFrom aim at.
bool FaultyFileSystem::MayReplaceIn(FolderHandle& folder, const std::u16string& name) {
    return platform_.MayReplaceIn(*Faulty(folder).folder, name);
}

bool FaultyFileSystem::MoveKeepingIn(FolderHandle& folder, const std::u16string& from,
                                     const std::u16string& to, const std::u16string& keepAs,
                                     bool& kept) {
    // Set before Enter, because an injected failure never reaches the platform and the caller
    // would otherwise read a stale value.
    kept = false;
    return !Enter(FileCall::kMoveReplacing, PathIn(folder, to)) &&
           platform_.MoveKeepingIn(*Faulty(folder).folder, from, to, keepAs, kept);
}

}  // namespace tovrel::test
