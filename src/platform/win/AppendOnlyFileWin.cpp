/*
 * Appends a block of bytes to a file named by a UTF-8 path, creating the file if needed, with a
 * handle opened and closed within the call.
 */
#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/AppendOnlyFile.h"

namespace tovrel {

bool AppendOnlyFile::Append(const std::string& path, std::string_view bytes) {
    // WriteFile takes its count as a DWORD, so a longer block would be truncated by the cast
    // below.
    if (path.empty() || bytes.size() > MAXDWORD)
        return false;
    const std::u16string wide = Utf8::ToUtf16(path);
    // FILE_APPEND_DATA alone makes every write go to the end of the file,
    // also when other processes append at the same time.
    const HANDLE file =
        CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = false;
    BY_HANDLE_FILE_INFORMATION info{};
    // The open does not follow a link, so these attributes are the link's own and it is refused.
    if (GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0) {
        DWORD done = 0;
        written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                  done == bytes.size();
    }
    const bool closed = CloseHandle(file) != 0;
    return written && closed;
}

}  // namespace tovrel
