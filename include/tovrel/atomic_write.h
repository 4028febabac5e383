// Writing a whole file so that readers see either the old file or the new
// one, never a part: the bytes go to a temporary file in the target's
// folder, which is flushed to the device and then renamed over the target.
//
//     const tovrel::WriteOutcome saved =
//         tovrel::WriteFileAtomically("clerk/2024-01.csv", bytes, true);
//     if (!saved.ok)
//         std::cerr << "not saved: " << saved.error << '\n';
//
// This header needs C++17 or later and includes no Windows or COM names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovrel {

struct WriteOutcome {
    bool ok = false;
    // When not ok: what failed, as a UTF-8 sentence in English (with the
    // system's reason where it gave one), for example "the file could not
    // be written: No space left on device.".
    std::string error;
    // The system's reason alone ("No space left on device"), or the step
    // that failed when the system gave none.
    std::string reason;
};

// Writes bytes as the whole content of target (a path; on Linux its text is
// taken as UTF-8). When ok, the file holds exactly the bytes. When not ok,
// the target is as it was before the call (missing, or with its old
// content) and no temporary file is left in its folder.
//
// - replace_existing true: an existing file or symbolic link of that name
//   is replaced (a link itself, never the file it points to). A regular
//   file is replaced only where the caller could open it for writing (as
//   root: where its mode bits let root's class write), and the new file
//   takes its permission bits and, where the caller may set it, its group.
// - replace_existing false: an entry of that name of any kind makes the
//   call fail ("a file of that name exists."); the test and the rename are
//   one step, so two writers never both take the name.
// - A folder under the name always makes the call fail.
//
// Any thread may call it, for different targets at the same time. It never
// throws (a lack of memory is a failed write).
[[nodiscard]] WriteOutcome WriteFileAtomically(const std::filesystem::path& target,
                                               std::string_view bytes, bool replace_existing);

// Whether WriteFileAtomically(target, ..., true) may replace the file now
// at target, by the rule it follows (above); ok for a name that holds
// nothing. Never throws.
[[nodiscard]] WriteOutcome MayReplaceFile(const std::filesystem::path& target);

// Whether a file can be created in folder now: one is made there and
// removed again. Never throws.
[[nodiscard]] WriteOutcome FolderTakesFiles(const std::filesystem::path& folder);

}  // namespace tovrel
