// Where the tool finds the bundled definitions when --definitions is left
// out: installed beside the tool as <prefix>/share/tovrel/definitions
// (found from the tool's own path, so that the installed tree can move), or,
// for the tool in the build tree, the examples of the source tree. When the
// tool's own path is not known, the place of the configured install prefix.
//
// Stateless; any thread.
#pragma once

#include <filesystem>
#include <string>

namespace tovrel::cli {

class DefaultDefinitions {
public:
    // The first of the places above that is a folder; the installed place
    // when none is, so that the component's own check reports the missing
    // definitions.
    static std::string Folder();

    // The same choice for a tool at toolPath, with buildDir the build tree's
    // tool folder and sourceDefinitions the source tree's examples.
    static std::filesystem::path FolderFor(const std::filesystem::path& toolPath,
                                           const std::filesystem::path& buildDir,
                                           const std::filesystem::path& sourceDefinitions);
};

}  // namespace tovrel::cli
