// File services the component takes from the platform. Paths are UTF-16
// texts; on Linux they are passed to the system as UTF-8 and "/" separates
// folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrel {

class FileSystem {
public:
    static constexpr char16_t kSeparator = u'/';

    // A path of any kind exists (file, folder, other).
    static bool PathExists(const std::u16string& path);
    static bool IsDirectory(const std::u16string& path);
    // Size of an existing regular file that this process may read;
    // nothing for folders, missing or unreadable files.
    static std::optional<uint64_t> ReadableFileSize(const std::u16string& path);
    // Whole content of an existing regular file; nothing when it cannot be
    // opened or read.
    static std::optional<std::string> ReadWholeFile(const std::u16string& path);
    // Creates or replaces the file and writes the bytes in one go.
    static bool WriteWholeFile(const std::u16string& path, const void* data, size_t count);
    // Creates the file only when no file of that name exists (exclusive).
    static bool CreateNewFile(const std::u16string& path);
    static bool DeleteFile(const std::u16string& path);
    // Creates a uniquely named empty file in the folder and returns its full
    // name (the Windows temporary-name call with unique number 0).
    static std::optional<std::u16string> CreateUniqueFile(const std::u16string& folder,
                                                          const std::u16string& prefix);
    // folder + separator + name (no separator doubled).
    static std::u16string Join(const std::u16string& folder, const std::u16string& name);
    // The user's temporary folder ($TMPDIR, else /tmp), ending with "/".
    static std::string TempFolderPath();
};

}  // namespace tovrel
