/*
 * Takes the temporary folder from TMPDIR, or /tmp when that is unset or empty, ending in a slash.
 */
#include "platform/FileSystem.h"

#include "platform/Environment.h"

namespace tovrel {

std::string FileSystem::TempFolderPath() {
    std::string folder = Environment::Get("TMPDIR").value_or("");
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder.push_back('/');
    return folder;
}

}  // namespace tovrel
