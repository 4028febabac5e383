// The public face of FileSystem::WriteAtomically.
#include <tovrel/atomic_write.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <tovrel/platform/Utf8.h>
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

// A path as the file-system layer takes it; empty for one that names no
// file (empty, or with a NUL inside).
std::u16string LayerPath(const std::filesystem::path& target) {
    const std::u8string utf8 = target.u8string();
    const std::u16string path =
        Utf8::ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    // A system call taking a C string would stop at the NUL and reach a different file, so such a
    // path is turned into the empty one callers refuse.
    return path.find(u'\0') != std::u16string::npos ? std::u16string() : path;
}

// A refusal with the system's reason of the last call (errno), or `none`
// when it set none.
WriteOutcome Refused(const char* step, int none) {
    // Read first, before the string work below can change errno; callers clear it beforehand, so
    // zero means that no call gave a reason.
    const int number = errno != 0 ? errno : none;
    WriteOutcome outcome;
    outcome.reason = std::strerror(number);
    outcome.error = std::string(step) + ": " + outcome.reason + ".";
    return outcome;
}

}  // namespace

// Failures come back in the outcome, exceptions included: error holds the full sentence, reason
// the bare cause.
WriteOutcome WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                 bool replace_existing) {
    WriteOutcome outcome;
    try {
        const std::u16string path = LayerPath(target);
        if (path.empty()) {
            outcome.error = "the path names no file.";
            outcome.reason = "the path names no file";
            return outcome;
        }
        const std::optional<FileSystem::WriteFailure> failure =
            FileSystem::WriteAtomically(path, bytes, replace_existing);
        outcome.ok = !failure;
        if (failure) {
            outcome.error = failure->Sentence();
            // When the layer gives no reason, the failed step stands in, so reason still says
            // something.
            outcome.reason = failure->reason.empty() ? failure->step : failure->reason;
        }
    } catch (...) {
        outcome.ok = false;
        // Assigning the text may itself throw; the inner try keeps that from reaching the caller.
        try {
            outcome.error = "out of memory.";
        } catch (...) {
        }
    }
    return outcome;
}

WriteOutcome MayReplaceFile(const std::filesystem::path& target) {
    try {
        const std::u16string path = LayerPath(target);
        // Cleared after the conversion, so that a number left by earlier work is not reported. An
        // empty path then finds errno at 0 and gets the text for ENOENT.
        errno = 0;
        if (path.empty())
            return Refused("the path names no file", ENOENT);
        if (!FileSystem::MayReplace(path))
            return Refused("the file may not be replaced", EACCES);
        WriteOutcome outcome;
        outcome.ok = true;
        return outcome;
    } catch (...) {
        return WriteOutcome();
    }
}

// Finds out by trying: a temporary file is made in the folder and deleted again, and the answer
// rests on whether it could be made.
WriteOutcome FolderTakesFiles(const std::filesystem::path& folder) {
    try {
        const std::u16string named = LayerPath(folder);
        // An empty folder, such as the parent of a bare file name, stands for the current
        // directory.
        const std::u16string path = named.empty() ? std::u16string(1, u'.') : named;
        errno = 0;
        std::optional<NamedFile> probe = FileSystem::CreateTemporaryFile(path);
        if (!probe)
            return Refused("no file can be made in the folder", ENOENT);
        // Closed before the deletion because some systems refuse to delete an open file.
        probe->file->Close();
        FileSystem::DeleteFile(probe->path);
        WriteOutcome outcome;
        outcome.ok = true;
        return outcome;
    } catch (...) {
        return WriteOutcome();
    }
}

}  // namespace tovrel
