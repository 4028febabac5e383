// The bundled definitions are never looked for relative to the current
// folder, where anyone may have planted a folder of that name.
#include <gtest/gtest.h>

#include "DefaultDefinitions.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

TEST(DefaultDefinitionsTest, WithoutTheToolsOwnPathTheFolderIsAbsolute) {
    // No path at all (no /proc), or one that is not absolute.
    for (const fs::path& tool : {fs::path(), fs::path("tovrel"), fs::path("bin/tovrel")}) {
        SCOPED_TRACE(tool.string());
        const fs::path folder =
            cli::DefaultDefinitions::FolderFor(tool, "/nonexistent/build", "/nonexistent/src");
        EXPECT_TRUE(folder.is_absolute()) << folder;
        EXPECT_EQ(folder.filename(), "definitions");
    }
}

}  // namespace
}  // namespace tovrel::test
