#include "platform/win/WindowsFileSystem.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/FileSystem.h"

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

// The folder stays open without sharing deletion: while it is open nobody
// renames or removes it, so its path keeps naming it and the calls in it
// go through the path.
class WindowsFolder final : public FolderHandle {
public:
    explicit WindowsFolder(std::u16string path) : path_(std::move(path)) {}
    void Adopt(HANDLE handle) { handle_ = handle; }
    ~WindowsFolder() override {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    const std::u16string& path() const { return path_; }
    HANDLE handle() const { return handle_; }

private:
    std::u16string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A folder opened by its path (links followed); INVALID_HANDLE_VALUE when
// it cannot be opened or is not a folder. info receives its identity.
HANDLE OpenFolderHandle(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return handle;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// The full path of an entry of the folder itself; nothing for a name that
// would reach another folder.
std::optional<std::u16string> EntryPath(FolderHandle& folder, const std::u16string& name) {
    if (name.empty() || name == u"." || name == u".." ||
        name.find_first_of(u"\\/:") != std::u16string::npos)
        return std::nullopt;
    return FileSystem::Join(static_cast<WindowsFolder&>(folder).path(), name);
}

// Whether an existing entry may be replaced by a moved file: not a folder
// and not a read-only file (a link to either is replaced itself).
bool IsReplaceable(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;  // gone meanwhile: the rename decides
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

// The system's rename call, which takes the new name relative to a folder
// handle; looked up once, as the import library of the system's native
// layer is not linked.
using SetInformationFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                            FILE_INFORMATION_CLASS);

SetInformationFile NativeSetInformationFile() {
    static const SetInformationFile call = [] {
        const HMODULE native = GetModuleHandleW(L"ntdll.dll");
        // Through void*: the export's real type is the one named here.
        return native == nullptr ? nullptr
                                 : reinterpret_cast<SetInformationFile>(reinterpret_cast<void*>(
                                       GetProcAddress(native, "NtSetInformationFile")));
    }();
    return call;
}

// What the native layer answers when the new name is taken.
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);

// Renames the file at sourcePath to `name` in the folder open as root, in
// one call that looks the new name up once (MoveFileExW looks it up twice
// and opens what it finds). kExists when the name is taken and replace is
// false.
CreateOutcome RenameInFolder(const std::u16string& sourcePath, HANDLE root,
                             const std::u16string& name, bool replace) {
    const SetInformationFile setInformation = NativeSetInformationFile();
    if (setInformation == nullptr || root == INVALID_HANDLE_VALUE)
        return CreateOutcome::kFailed;
    const size_t nameBytes = name.size() * sizeof(WCHAR);
    const size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes + sizeof(WCHAR);
    // Storage aligned for the structure, which ends in the name.
    std::vector<FILE_RENAME_INFORMATION> storage(size / sizeof(FILE_RENAME_INFORMATION) + 1);
    FILE_RENAME_INFORMATION& info = storage.front();
    info.ReplaceIfExists = replace ? TRUE : FALSE;
    info.RootDirectory = root;
    info.FileNameLength = static_cast<ULONG>(nameBytes);
    std::memcpy(info.FileName, name.data(), nameBytes);

    const std::wstring wideSource(sourcePath.begin(), sourcePath.end());
    const HANDLE source =
        CreateFileW(wideSource.c_str(), DELETE | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return CreateOutcome::kFailed;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        setInformation(source, &io, &info, static_cast<ULONG>(size), FileRenameInformation);
    CloseHandle(source);
    if (status >= 0)
        return CreateOutcome::kDone;
    return status == kNameCollision ? CreateOutcome::kExists : CreateOutcome::kFailed;
}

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
    // A free name is the common case: taken without looking it up first
    // (every lookup of a missing name reads the whole folder on some file
    // systems). Not written through: the same policy as on Linux.
    if (MoveFileExW(source->c_str(), target->c_str(), 0) != 0)
        return true;
    return IsNameTaken(GetLastError()) && IsReplaceable(*target) &&
           MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

CreateOutcome WindowsFileSystem::MoveNoReplace(const std::u16string& from,
                                               const std::u16string& to) {
    const std::optional<std::wstring> source = WidePath(from);
    const std::optional<std::wstring> target = WidePath(to);
    if (!source || !target)
        return CreateOutcome::kFailed;
    if (MoveFileExW(source->c_str(), target->c_str(), 0) != 0)
        return CreateOutcome::kDone;
    return IsNameTaken(GetLastError()) ? CreateOutcome::kExists : CreateOutcome::kFailed;
}

std::unique_ptr<FolderHandle> WindowsFileSystem::OpenFolder(const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return nullptr;
    auto folder = std::make_unique<WindowsFolder>(path);
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE handle = OpenFolderHandle(*wide, info);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    folder->Adopt(handle);
    return folder;
}

bool WindowsFileSystem::NamesFolder(FolderHandle& folder, const std::u16string& path) {
    const std::optional<std::wstring> wide = WidePath(path);
    if (!wide)
        return false;
    BY_HANDLE_FILE_INFORMATION named{};
    const HANDLE handle = OpenFolderHandle(*wide, named);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    BY_HANDLE_FILE_INFORMATION opened{};
    return GetFileInformationByHandle(static_cast<WindowsFolder&>(folder).handle(), &opened) &&
           named.dwVolumeSerialNumber == opened.dwVolumeSerialNumber &&
           named.nFileIndexHigh == opened.nFileIndexHigh &&
           named.nFileIndexLow == opened.nFileIndexLow;
}

bool WindowsFileSystem::IsRegularFileIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::u16string> path = EntryPath(folder, name);
    if (!path)
        return false;
    const std::wstring wide(path->begin(), path->end());
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The access asked for is the folder's inherited one on Windows.
CreatedFile WindowsFileSystem::CreateExclusiveIn(FolderHandle& folder, const std::u16string& name,
                                                 NewFileAccess) {
    const std::optional<std::u16string> path = EntryPath(folder, name);
    if (!path)
        return {};
    return CreateExclusive(*path);
}

bool WindowsFileSystem::RemoveFileIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::u16string> path = EntryPath(folder, name);
    return path && RemoveFile(*path);
}

bool WindowsFileSystem::MoveReplacingIn(FolderHandle& folder, const std::u16string& from,
                                        const std::u16string& to) {
    const std::optional<std::u16string> source = EntryPath(folder, from);
    const std::optional<std::u16string> target = EntryPath(folder, to);
    if (!source || !target)
        return false;
    const HANDLE root = static_cast<WindowsFolder&>(folder).handle();
    switch (RenameInFolder(*source, root, to, false)) {
        case CreateOutcome::kDone:
            return true;
        case CreateOutcome::kExists:
            return IsReplaceable(std::wstring(target->begin(), target->end())) &&
                   RenameInFolder(*source, root, to, true) == CreateOutcome::kDone;
        case CreateOutcome::kFailed:
            break;
    }
    return false;
}

CreateOutcome WindowsFileSystem::MoveNoReplaceIn(FolderHandle& folder, const std::u16string& from,
                                                 const std::u16string& to) {
    const std::optional<std::u16string> source = EntryPath(folder, from);
    if (!source || !EntryPath(folder, to))
        return CreateOutcome::kFailed;
    return RenameInFolder(*source, static_cast<WindowsFolder&>(folder).handle(), to, false);
}

bool WindowsFileSystem::MayReplaceIn(FolderHandle& folder, const std::u16string& name) {
    const std::optional<std::u16string> path = EntryPath(folder, name);
    return path && IsReplaceable(std::wstring(path->begin(), path->end()));
}

}  // namespace tovrel
