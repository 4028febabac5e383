// The public face of FileSystem::WriteAtomically.
#include <tovrel/atomic_write.h>

#include <new>

#include <tovrel/platform/Utf8.h>
#include "platform/FileSystem.h"

namespace tovrel {

WriteOutcome WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                 bool replace_existing) {
    WriteOutcome outcome;
    try {
        const std::u8string utf8 = target.u8string();
        const std::u16string path = Utf8::ToUtf16(
            std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
        if (path.empty() || path.find(u'\0') != std::u16string::npos) {
            outcome.error = "the path names no file.";
            return outcome;
        }
        const std::optional<FileSystem::WriteFailure> failure =
            FileSystem::WriteAtomically(path, bytes, replace_existing);
        outcome.ok = !failure;
        if (failure)
            outcome.error = failure->Sentence();
    } catch (...) {
        outcome.ok = false;
        try {
            outcome.error = "out of memory.";
        } catch (...) {
        }
    }
    return outcome;
}

}  // namespace tovrel
