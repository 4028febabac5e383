// The file-system backend of POSIX systems; FileSystemBackend::Platform()
// on Linux. Paths are passed to the system as UTF-8.
#pragma once

#include "platform/FileSystemBackend.h"

namespace tovrel {

// Stateless: any thread may call it.
class PosixFileSystem final : public FileSystemBackend {
public:
    // The path calls take a whole path, while the calls ending in In take an open folder handle
    // and a name.
    bool PathExists(const std::u16string& path) override;
    bool IsDirectory(const std::u16string& path) override;
    // The caller owns the handle; ReadableFile::Open treats a null result as a file that cannot be
    // read.
    std::unique_ptr<FileHandle> OpenForReading(const std::u16string& path) override;
    CreatedFile CreateExclusive(const std::u16string& path) override;
    bool RemoveFile(const std::u16string& path) override;
    bool MoveReplacing(const std::u16string& from, const std::u16string& to) override;
    // Reports a CreateOutcome where MoveReplacing gives a bool, so callers must examine that
    // type's values.
    CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to) override;
    bool MayReplace(const std::u16string& path) override;
    // The caller owns the returned handle and must keep it alive during the calls below that take
    // a FolderHandle by reference.
    std::unique_ptr<FolderHandle> OpenFolder(const std::u16string& path) override;
    bool NamesFolder(FolderHandle& folder, const std::u16string& path) override;
    bool IsRegularFileIn(FolderHandle& folder, const std::u16string& name) override;
    // The caller chooses the new file's access here; CreateExclusive has no argument for it.
    CreatedFile CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                  NewFileAccess access) override;
    bool RemoveFileIn(FolderHandle& folder, const std::u16string& name) override;
    bool MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                         const std::u16string& to) override;
    CreateOutcome MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                  const std::u16string& to) override;
    bool MayReplaceIn(FolderHandle& folder, const std::u16string& name) override;
    // Has two results, the return value and kept, which is passed by reference.
    bool MoveKeepingIn(FolderHandle& folder, const std::u16string& from, const std::u16string& to,
                       const std::u16string& keepAs, bool& kept) override;
};

}  // namespace tovrel
