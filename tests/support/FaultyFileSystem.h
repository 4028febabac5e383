// A file-system backend for tests: forwards to the platform's backend,
// numbers every call (handle calls included), and fails the calls a test
// chooses, as the platform would fail them. While it lives it is the
// current backend (FileSystem::ReplaceBackend); the previous one comes
// back when it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystemBackend.h"

namespace tovrel::test {

enum class FileCall {
    kPathExists,
    kIsDirectory,
    kOpenForReading,
    kCreateExclusive,
    kRemoveFile,
    kMoveReplacing,
    kMoveNoReplace,
    kOpenFolder,
    kNamesFolder,
    kSize,
    kRead,
    kWrite,
    kFlush,
    kClose,
};

const char* FileCallName(FileCall call);

// The calls in an opened folder count as the calls of the same name for a
// path (CreateExclusiveIn as kCreateExclusive, ...), their path being the
// folder's path joined with the name.
struct FileCallInfo {
    FileCall call;
    uint64_t number;      // 1-based, over every call since the backend was made
    std::u16string path;  // the path (of the opened file, for handle calls)
};

class FaultyFileSystem final : public FileSystemBackend {
public:
    FaultyFileSystem();
    ~FaultyFileSystem() override;
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    // Decides for every call whether it fails. A failing write writes the
    // first half of its bytes, then fails (a disk that fills up); a failing
    // open, create or move does nothing. The default fails nothing.
    std::function<bool(const FileCallInfo&)> fails;
    // Runs before every call is carried out (or failed): a test changes the
    // files under the component's feet here.
    std::function<void(const FileCallInfo&)> before;

    // Fails the call numbered n (and no other).
    void FailCall(uint64_t n);
    // From the call numbered n on, every call that would create, remove,
    // rename or write fails: the folder has become read-only.
    void ReadOnlyFrom(uint64_t n);

    uint64_t Calls() const { return calls_.load(); }
    // The calls that failed so far.
    std::vector<FileCallInfo> Failures() const;

    bool PathExists(const std::u16string& path) override;
    bool IsDirectory(const std::u16string& path) override;
    std::unique_ptr<FileHandle> OpenForReading(const std::u16string& path) override;
    CreatedFile CreateExclusive(const std::u16string& path) override;
    bool RemoveFile(const std::u16string& path) override;
    bool MoveReplacing(const std::u16string& from, const std::u16string& to) override;
    CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to) override;
    // A question only: forwarded, never failed.
    bool MayReplace(const std::u16string& path) override { return platform_.MayReplace(path); }
    std::unique_ptr<FolderHandle> OpenFolder(const std::u16string& path) override;
    bool NamesFolder(FolderHandle& folder, const std::u16string& path) override;
    bool IsRegularFileIn(FolderHandle& folder, const std::u16string& name) override;
    bool HonoursNewFileAccess() const override { return platform_.HonoursNewFileAccess(); }
    CreatedFile CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                  NewFileAccess access) override;
    bool RemoveFileIn(FolderHandle& folder, const std::u16string& name) override;
    bool MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                         const std::u16string& to) override;
    CreateOutcome MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                  const std::u16string& to) override;
    // A question only: forwarded, never failed.
    bool MayReplaceIn(FolderHandle& folder, const std::u16string& name) override;
    // Counted as kMoveReplacing, the move it replaces.
    bool MoveKeepingIn(FolderHandle& folder, const std::u16string& from, const std::u16string& to,
                       const std::u16string& keepAs, bool& kept) override;

    // For the handles: numbers the call, runs `before`, and says whether it
    // fails.
    bool Enter(FileCall call, const std::u16string& path);

private:
    FileSystemBackend& platform_;
    FileSystemBackend* previous_;
    std::atomic<uint64_t> calls_{0};
    mutable std::mutex mutex_;
    std::vector<FileCallInfo> failures_;
};

}  // namespace tovrel::test
