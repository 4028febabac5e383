// The moves of the Windows file-system backend, run under Wine by
// scripts/test-windows: the renames through an opened folder (the ones a
// file conversion makes per file) and by path, onto a free name, over a
// file, over a read-only file and over a folder; and the exclusive create
// and the regular-file test in an opened folder, on a free name, a file and
// a folder. Prints one line per case, "ok ..." or "FAIL ...", and exits 1
// when a case failed.
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>

#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/FileSystem.h"

namespace {

using tovrel::CreateOutcome;
using tovrel::FileSystem::Join;

enum class Target { kFree, kFile, kReadOnlyFile, kFolder };
// The two In moves go through an opened folder handle with bare names, the other two take full
// paths.
enum class Move { kReplacingIn, kNoReplaceIn, kReplacing, kNoReplace };

// One row of the move table: what to do, what is in the way, and the state expected afterwards. A
// replacing move only reports success or failure, so its rows use kDone or kFailed; kExists is
// expected from no-replace moves alone.
struct Case {
    const char* name;
    Move move;
    Target target;
    bool moved;  // the source's bytes are under the target name afterwards
    CreateOutcome outcome;
};

constexpr Case kCases[] = {
    {"replacing in folder, free name", Move::kReplacingIn, Target::kFree, true,
     CreateOutcome::kDone},
    {"replacing in folder, over a file", Move::kReplacingIn, Target::kFile, true,
     CreateOutcome::kDone},
    {"replacing in folder, over a read-only file", Move::kReplacingIn, Target::kReadOnlyFile, false,
     CreateOutcome::kFailed},
    {"replacing in folder, over a folder", Move::kReplacingIn, Target::kFolder, false,
     CreateOutcome::kFailed},
    {"no-replace in folder, free name", Move::kNoReplaceIn, Target::kFree, true,
     CreateOutcome::kDone},
    {"no-replace in folder, over a file", Move::kNoReplaceIn, Target::kFile, false,
     CreateOutcome::kExists},
    {"no-replace in folder, over a folder", Move::kNoReplaceIn, Target::kFolder, false,
     CreateOutcome::kExists},
    {"replacing by path, free name", Move::kReplacing, Target::kFree, true, CreateOutcome::kDone},
    {"replacing by path, over a file", Move::kReplacing, Target::kFile, true, CreateOutcome::kDone},
    {"replacing by path, over a read-only file", Move::kReplacing, Target::kReadOnlyFile, false,
     CreateOutcome::kFailed},
    {"replacing by path, over a folder", Move::kReplacing, Target::kFolder, false,
     CreateOutcome::kFailed},
    {"no-replace by path, free name", Move::kNoReplace, Target::kFree, true, CreateOutcome::kDone},
    {"no-replace by path, over a file", Move::kNoReplace, Target::kFile, false,
     CreateOutcome::kExists},
};

constexpr char kNewBytes[] = "new";
constexpr char kOldBytes[] = "old";

// Copies unit by unit, which is enough because wchar_t is 16 bits wide on Windows; surrogate pairs
// pass through as they are.
std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// Creates the file exclusively, so a file left from an earlier run makes the setup fail rather
// than being reused. The order of the tests matters: created.file is used only after kDone, and a
// failed Close() counts as a failed write.
bool WriteFileBytes(const std::u16string& path, const std::string& bytes) {
    tovrel::CreatedFile created = tovrel::FileSystem::Backend().CreateExclusive(path);
    return created.outcome == CreateOutcome::kDone &&
           created.file->Write(bytes.data(), bytes.size()) && created.file->Close();
}

// A missing or unreadable file gives "(none)", which equals neither kNewBytes nor kOldBytes, so it
// cannot pass for either.
std::string ReadBytes(const std::u16string& path) {
    return tovrel::FileSystem::ReadWholeFile(path).value_or("(none)");
}

bool Prepare(const std::u16string& target, Target kind) {
    switch (kind) {
        case Target::kFree:
            return true;
        case Target::kFile:
            return WriteFileBytes(target, kOldBytes);
        case Target::kReadOnlyFile:
            // The attribute comes last: once it is set, the file can no longer be opened for
            // writing.
            return WriteFileBytes(target, kOldBytes) &&
                   SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
        case Target::kFolder:
            return CreateDirectoryW(Wide(target).c_str(), nullptr) != 0;
    }
    return false;
}

// Runs one move from source.tmp to target.xml and turns the bool of the replacing calls into a
// CreateOutcome, so that RunCase() can compare all four kinds alike. A folder that cannot be
// opened counts as kFailed.
CreateOutcome RunMove(const Case& c, const std::u16string& folder) {
    tovrel::FileSystemBackend& backend = tovrel::FileSystem::Backend();
    const std::u16string from = u"source.tmp";
    const std::u16string to = u"target.xml";
    if (c.move == Move::kReplacing)
        return backend.MoveReplacing(Join(folder, from), Join(folder, to)) ? CreateOutcome::kDone
                                                                           : CreateOutcome::kFailed;
    if (c.move == Move::kNoReplace)
        return backend.MoveNoReplace(Join(folder, from), Join(folder, to));
    std::unique_ptr<tovrel::FolderHandle> handle = backend.OpenFolder(folder);
    if (!handle)
        return CreateOutcome::kFailed;
    if (c.move == Move::kNoReplaceIn)
        return backend.MoveNoReplaceIn(*handle, from, to);
    return backend.MoveReplacingIn(*handle, from, to) ? CreateOutcome::kDone
                                                      : CreateOutcome::kFailed;
}

bool RunCase(const Case& c, const std::u16string& folder) {
    // The result is not needed: without the folder, WriteFileBytes() fails and the case is
    // reported as not set up.
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    const std::u16string source = Join(folder, u"source.tmp");
    const std::u16string target = Join(folder, u"target.xml");
    if (!WriteFileBytes(source, kNewBytes) || !Prepare(target, c.target)) {
        std::printf("FAIL %s: cannot set the case up\n", c.name);
        return false;
    }
    const CreateOutcome outcome = RunMove(c, folder);
    const std::string atTarget = ReadBytes(target);
    const bool sourceGone = !tovrel::FileSystem::PathExists(source);
    // Three things must agree: the outcome, the source being gone exactly when a move is expected,
    // and the bytes at the target. After a refused move the old bytes are compared only for a
    // plain file. For no-replace over a file that means kExists, source kept and target "old".
    const bool ok =
        outcome == c.outcome && sourceGone == c.moved &&
        (c.moved ? atTarget == kNewBytes : c.target != Target::kFile || atTarget == kOldBytes);
    std::printf("%s %s: outcome %d, source %s, target holds \"%s\"\n", ok ? "ok" : "FAIL", c.name,
                static_cast<int>(outcome), sourceGone ? "moved" : "kept", atTarget.c_str());
    return ok;
}

struct EntryCase {
    const char* name;
    Target entry;
    bool regular;           // IsRegularFileIn
    CreateOutcome created;  // CreateExclusiveIn
};

constexpr EntryCase kEntryCases[] = {
    {"a free name", Target::kFree, false, CreateOutcome::kDone},
    {"a file", Target::kFile, true, CreateOutcome::kExists},
    {"a folder", Target::kFolder, false, CreateOutcome::kExists},
};

bool RunEntryCase(const EntryCase& c, const std::u16string& folder) {
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    const std::u16string name = u"entry.xml";
    if (!Prepare(Join(folder, name), c.entry)) {
        std::printf("FAIL entry %s: cannot set the case up\n", c.name);
        return false;
    }
    tovrel::FileSystemBackend& backend = tovrel::FileSystem::Backend();
    std::unique_ptr<tovrel::FolderHandle> handle = backend.OpenFolder(folder);
    // The regular-file test has to run before the create: on a free name the create itself puts a
    // regular file there, and the test would then see that one. A null handle gives false without
    // reaching the backend.
    const bool regular = handle && backend.IsRegularFileIn(*handle, name);
    tovrel::CreatedFile created =
        handle ? backend.CreateExclusiveIn(*handle, name, tovrel::NewFileAccess::kPlain)
               : tovrel::CreatedFile{};
    // Only a created file is written and read back; for the other outcomes there is nothing to
    // check, so written is true. The 3 is the length of "new" without its terminator, and Close()
    // comes before the file is read again.
    const bool written = created.outcome != CreateOutcome::kDone ||
                         (created.file->Write(kNewBytes, 3) && created.file->Close() &&
                          ReadBytes(Join(folder, name)) == kNewBytes);
    const bool ok = regular == c.regular && created.outcome == c.created && written;
    std::printf("%s entry %s: regular %d, create outcome %d\n", ok ? "ok" : "FAIL", c.name,
                regular ? 1 : 0, static_cast<int>(created.outcome));
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovrel_windows_file_system_test EMPTY_FOLDER\n");
        return 2;
    }
    const std::u16string root(argv[1], argv[1] + std::wcslen(argv[1]));
    int failed = 0;
    // Counts on through both loops, so each case gets a folder of its own: case1 to case13 for the
    // moves, case14 to case16 for the entries.
    int number = 0;
    for (const Case& c : kCases) {
        const std::u16string folder =
            Join(root, tovrel::Utf8::ToUtf16("case" + std::to_string(++number)));
        if (!RunCase(c, folder))
            ++failed;
    }
    for (const EntryCase& c : kEntryCases) {
        const std::u16string folder =
            Join(root, tovrel::Utf8::ToUtf16("case" + std::to_string(++number)));
        if (!RunEntryCase(c, folder))
            ++failed;
    }
    std::printf("%d of %zu file-system cases failed\n", failed,
                std::size(kCases) + std::size(kEntryCases));
    return failed == 0 ? 0 : 1;
}
