#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/FileSystem.h"

namespace tovrel {

std::string FileSystem::TempFolderPath() {
    // GetTempPathW answers at most MAX_PATH + 1 characters.
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    std::u16string folder;
    if (length > 0 && length < MAX_PATH + 2)
        folder.assign(buffer, buffer + length);
    if (folder.empty())
        return std::string();
    if (!IsSeparator(folder.back()))
        folder.push_back(kSeparator);
    // UTF-8, which AppendOnlyFile gives back to the system as UTF-16: the
    // ANSI code page cannot spell every user's folder.
    return Utf8::FromUtf16(folder);
}

}  // namespace tovrel
