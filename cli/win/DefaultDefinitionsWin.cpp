// DefaultDefinitions on Windows: the installed tool sits beside its
// definitions (Program Files\Tovrel\tovrel.exe, ...\definitions); in the
// release folder the tool is in x86\ or x64\ and the definitions one level
// up.
#include <system_error>

#include <tovrel/platform/win/WindowsHeaders.h>
#include "DefaultDefinitions.h"

namespace tovrel::cli {

namespace fs = std::filesystem;

namespace {

// The longest path GetModuleFileNameW is asked for.
constexpr DWORD kMaxModulePath = 32768;

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The path's UTF-8 text (path::string() would give the ANSI code page).
std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

fs::path DefaultDefinitions::FolderFor(const fs::path& toolPath, const fs::path& /*buildDir*/,
                                       const fs::path& sourceDefinitions) {
    if (!toolPath.is_absolute())
        return sourceDefinitions;
    fs::path beside = toolPath.parent_path() / "definitions";
    if (IsFolder(beside))
        return beside;
    const fs::path above = (toolPath.parent_path() / ".." / "definitions").lexically_normal();
    return IsFolder(above) ? above : beside;
}

std::string DefaultDefinitions::Folder() {
    std::wstring path(kMaxModulePath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kMaxModulePath);
    path.resize(length > 0 && length < kMaxModulePath ? length : 0);
    return Utf8Of(FolderFor(fs::path(path), fs::path(), fs::path(L"definitions")));
}

}  // namespace tovrel::cli
