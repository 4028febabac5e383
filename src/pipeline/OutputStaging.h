// The files of one file conversion, written under temporary names in the
// output folder and moved into place only when the run keeps them. Until
// then the folder shows nothing of the run: a run that is cancelled, or
// that ends through an exception, takes its temporary files away and
// leaves every file it would have replaced as it was. Temporary files are
// created exclusively and never through a link; a link under a target
// name is replaced by the moved file, never followed.
//
// The folder is opened once, at the first file staged, and every file is
// created, moved and removed through that handle: if the folder's path is
// renamed or a link is put under it meanwhile, no file goes elsewhere, the
// files are not moved into place (the folder is no longer the one named),
// and the temporary files are still taken away. A document that replaces a
// regular file is staged readable by its owner only and takes the old
// file's permissions when it is moved over it.
//
// One run at a time: the thread of the run that writes the files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystemBackend.h"

namespace tovrel {

class OutputStaging {
public:
    // The result list's name is taken by another file: the next of
    // "(2)", "(3)", ... is tried, up to this number.
    static constexpr unsigned kMaxNameNumber = 9999;

    explicit OutputStaging(std::u16string folder);
    // Discard().
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // Writes the bytes to a new temporary file, flushes and closes it, to
    // be moved to the plain file name `name` in the folder by
    // KeepDocuments. False when anything failed; nothing of this call is
    // then left in the folder.
    bool StageDocument(const std::u16string& name, const std::string& bytes);
    // The same for the result list, whose name KeepResultList chooses.
    bool StageResultList(const std::string& bytes);

    // Moves the staged documents into place in staging order, each
    // replacing a file or link of its name, and appends each full path to
    // written. False at the first one that cannot be moved (a target the
    // caller could not write, for one): the ones before it stay in place,
    // the temporary files of it and of every later one are removed. False,
    // moving nothing and removing every temporary file, when the folder's
    // path no longer names the folder the files were staged in.
    bool KeepDocuments(std::vector<std::u16string>& written);
    // Moves the staged result list to the file name `name` in the folder,
    // or when that name is taken to the first free one of
    // NumberedName(name, 2), NumberedName(name, 3), ...; it never replaces
    // anything. The full path, or nothing when it cannot be moved or the
    // folder's path no longer names the staging folder (the temporary file
    // is then removed).
    std::optional<std::u16string> KeepResultList(const std::u16string& name);
    // Removes every temporary file not moved into place.
    void Discard() noexcept;

    // name with "(n)" before its extension (the last "." not at the start):
    // "a.xml" -> "a(2).xml".
    static std::u16string NumberedName(const std::u16string& name, unsigned n);

private:
    struct Staged {
        std::u16string temporary;  // name in the folder
        std::u16string target;     // name in the folder
    };

    // The opened folder (opened at the first call); null when it cannot be
    // opened.
    FolderHandle* Folder();
    // Whether the folder's path still names the opened folder.
    bool StillNamed();
    // Writes a new temporary file; its name, or nothing.
    std::optional<std::u16string> WriteTemporary(const std::string& bytes, NewFileAccess access);
    // Removes a temporary file; a removal that failed (for lack of memory,
    // say) is tried once more.
    void RemoveTemporary(const std::u16string& name) noexcept;

    std::u16string folder_;
    std::unique_ptr<FolderHandle> handle_;
    std::vector<Staged> documents_;  // not yet moved into place
    std::optional<std::u16string> resultList_;
};

}  // namespace tovrel
