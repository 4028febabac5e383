#include "platform/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include <tovrel/platform/Utf8.h>
#include "platform/ReadableFile.h"

namespace tovrel {

namespace {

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
    static std::atomic<uint64_t> counter{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device() ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }()};
    // An odd step visits every 64-bit number before repeating one.
    return counter.fetch_add(0x9E3779B97F4A7C15ULL);
}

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
        if (created.outcome != CreateOutcome::kExists)
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

FileSystemBackend& FileSystem::Backend() {
    FileSystemBackend* const replaced = g_backend.load();
    return replaced != nullptr ? *replaced : FileSystemBackend::Platform();
}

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

std::optional<std::string> FileSystem::ReadWholeFile(const std::u16string& path) {
    const std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file)
        return std::nullopt;
    const std::optional<uint64_t> size = file->Size();
    if (!size || *size > std::string().max_size())
        return std::nullopt;
    std::string bytes(static_cast<size_t>(*size), '\0');
    if (!file->ReadExactly(bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

bool FileSystem::WriteWholeFile(const std::u16string& path, const void* data, size_t count) {
    if (path.empty() || (data == nullptr && count != 0))
        return false;
    std::optional<NamedFile> temporary = CreateTemporaryFile(FolderOf(path));
    if (!temporary)
        return false;
    const bool complete = temporary->file->Write(data, count) && temporary->file->Flush();
    const bool closed = temporary->file->Close();
    if (complete && closed && MoveReplacing(temporary->path, path))
        return true;
    DeleteFile(temporary->path);
    return false;
}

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

bool FileSystem::DeleteFile(const std::u16string& path) noexcept {
    try {
        return Backend().RemoveFile(path);
    } catch (...) {
        return false;
    }
}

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
        number = number % kUniqueNumbers + 1;
    }
    return std::nullopt;
}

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

bool FileSystem::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    return Backend().MoveReplacing(from, to);
}

CreateOutcome FileSystem::MoveNoReplace(const std::u16string& from, const std::u16string& to) {
    return Backend().MoveNoReplace(from, to);
}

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

std::u16string FileSystem::FolderOf(const std::u16string& path) {
    size_t last = path.size();
    while (last > 0 && !IsSeparator(path[last - 1]))
        --last;
    if (last-- == 0)
        return std::u16string();
    return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

}  // namespace tovrel
