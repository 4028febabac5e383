#include "DefaultDefinitions.h"

#include <system_error>

namespace tovrel::cli {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

}  // namespace

fs::path DefaultDefinitions::FolderFor(const fs::path& toolPath, const fs::path& buildDir,
                                       const fs::path& sourceDefinitions) {
    // Without the tool's own absolute path (no /proc), never a place
    // relative to the current folder, where anyone may have put one.
    if (!toolPath.is_absolute())
        return fs::path(TOVREL_INSTALLED_DEFINITIONS);
    const fs::path toolDir = toolPath.parent_path();
    fs::path installed = (toolDir / ".." / "share" / "tovrel" / "definitions").lexically_normal();
    if (IsFolder(installed))
        return installed;
    if (SameFolder(toolDir, buildDir) && IsFolder(sourceDefinitions))
        return sourceDefinitions;
    return installed;
}

std::string DefaultDefinitions::Folder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return FolderFor(ec ? fs::path() : self, TOVREL_BUILD_TOOL_DIR, TOVREL_SOURCE_DEFINITIONS)
        .string();
}

}  // namespace tovrel::cli
