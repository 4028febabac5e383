// The file-system backend of POSIX systems; FileSystemBackend::Platform()
// on Linux. Paths are passed to the system as UTF-8.
#pragma once

#include "platform/FileSystemBackend.h"

namespace tovrel {

// Stateless: any thread may call it.
class PosixFileSystem final : public FileSystemBackend {
public:
    bool PathExists(const std::u16string& path) override;
    bool IsDirectory(const std::u16string& path) override;
    std::unique_ptr<FileHandle> OpenForReading(const std::u16string& path) override;
    CreatedFile CreateExclusive(const std::u16string& path) override;
    bool RemoveFile(const std::u16string& path) override;
    bool MoveReplacing(const std::u16string& from, const std::u16string& to) override;
    CreateOutcome MoveNoReplace(const std::u16string& from, const std::u16string& to) override;
};

}  // namespace tovrel
