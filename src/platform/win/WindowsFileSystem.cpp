#include "platform/win/WindowsFileSystem.h"

#include <algorithm>
#include <optional>

#include <tovrel/platform/win/WindowsHeaders.h>

namespace tovrel {

namespace {

// The path for the system's calls; nothing for a path the system cannot
// name (empty, or with an embedded NUL).
std::optional<std::wstring> WidePath(const std::u16string& path) {
    if (path.empty() || path.find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return std::wstring(path.begin(), path.end());
}

// A single read or write call moves at most this many bytes (its count is
// a DWORD).
constexpr size_t kMaxTransfer = 1u << 30;

// What the system reports for a name that an entry already has.
bool IsNameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

class WindowsFile final : public FileHandle {
public:
    explicit WindowsFile(HANDLE handle) : handle_(handle) {}
    void Adopt(HANDLE handle) { handle_ = handle; }
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    std::optional<uint64_t> Size() override {
        LARGE_INTEGER size{};
        if (handle_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle_, &size) || size.QuadPart < 0)
            return std::nullopt;
        return static_cast<uint64_t>(size.QuadPart);
    }

    std::optional<size_t> Read(void* buffer, size_t count) override {
        if (handle_ == INVALID_HANDLE_VALUE)
            return std::nullopt;
        auto* dst = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < count) {
            const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
            DWORD got = 0;
            if (!ReadFile(handle_, dst + done, want, &got, nullptr))
                return std::nullopt;
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    bool Write(const void* data, size_t count) override {
        if (handle_ == INVALID_HANDLE_VALUE || (data == nullptr && count != 0))
            return false;
        const auto* src = static_cast<const char*>(data);
        size_t done = 0;
        while (done < count) {
            const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
            DWORD wrote = 0;
            if (!WriteFile(handle_, src + done, want, &wrote, nullptr) || wrote == 0)
                return false;
            done += wrote;
        }
        return true;
    }

    bool Flush() override {
        return handle_ != INVALID_HANDLE_VALUE && FlushFileBuffers(handle_) != 0;
    }

    bool Close() override {
        if (handle_ == INVALID_HANDLE_VALUE)
            return false;
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

}  // namespace

FileSystemBackend& FileSystemBackend::Platform() {
    static WindowsFileSystem platform;
    return platform;
}

bool WindowsFileSystem::PathExists(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    // The attributes of a link are its own, so a dangling link counts.
    return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsFileSystem::IsDirectory(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return false;
    // Opening the folder itself (backup semantics) follows links.
    const HANDLE handle = CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder = GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(handle);
    return folder;
}

std::unique_ptr<FileHandle> WindowsFileSystem::OpenForReading(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return nullptr;
    auto file = std::make_unique<WindowsFile>(INVALID_HANDLE_VALUE);
    // Shared with others' reads and writes, as on POSIX. A folder cannot be
    // opened without backup semantics.
    const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    file->Adopt(handle);
    // Devices, pipes and consoles are refused like any other non-file.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return nullptr;
    return file;
}

CreatedFile WindowsFileSystem::CreateExclusive(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return {};
    // Allocated before the file exists, so that a failed allocation leaves
    // no file behind.
    auto file = std::make_unique<WindowsFile>(INVALID_HANDLE_VALUE);
    // CREATE_NEW fails on any entry of that name; a reparse point (a link)
    // under it is never followed.
    const HANDLE handle =
        CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {IsNameTaken(GetLastError()) ? CreateOutcome::kExists : CreateOutcome::kFailed,
                nullptr};
    file->Adopt(handle);
    return {CreateOutcome::kDone, std::move(file)};
}

bool WindowsFileSystem::RemoveFile(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return false;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // A link to a folder is removed as a folder entry; a real folder stays.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
               RemoveDirectoryW(wide->c_str()) != 0;
    }
    return DeleteFileW(wide->c_str()) != 0;
}

bool WindowsFileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    const std::optional<std::wstring> source = WidePath(from);
    const std::optional<std::wstring> target = WidePath(to);
    if (!source || !target)
        return false;
    const DWORD attributes = GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link)
            return false;
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !link)
            return false;  // a read-only file is not replaced
    }
    return MoveFileExW(source->c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

CreateOutcome WindowsFileSystem::MoveNoReplace(const std::u16string& from,
                                               const std::u16string& to) {
    const std::optional<std::wstring> source = WidePath(from);
    const std::optional<std::wstring> target = WidePath(to);
    if (!source || !target)
        return CreateOutcome::kFailed;
    if (MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH) != 0)
        return CreateOutcome::kDone;
    return IsNameTaken(GetLastError()) ? CreateOutcome::kExists : CreateOutcome::kFailed;
}

}  // namespace tovrel
