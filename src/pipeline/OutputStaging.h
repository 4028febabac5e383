// The files of one file conversion, written under temporary names in the
// output folder and moved into place only when the run keeps them. Until
// then the folder shows nothing of the run: a run that is cancelled, that
// fails, or that ends through an exception, takes its temporary files away
// and leaves every file it would have replaced as it was. Temporary files
// are created exclusively and never through a link; a link under a target
// name is replaced by the moved file, never followed.
//
// Moving the documents into place is undone until the run's outcome is
// final (Commit): a file a document replaces is kept aside under a
// temporary name meanwhile, and put back by RollBack (or when the staging
// ends without Commit), so that a failure after the documents were moved
// (the result list cannot be moved, say) still leaves the folder as it
// was. Only what cannot be undone (a removal or a rename back that the
// system refuses) stays, and is named.
//
// The folder is opened once, at the first file staged, and every file is
// created, moved and removed through that handle: if the folder's path is
// renamed or a link is put under it meanwhile, no file goes elsewhere, the
// files are not moved into place (the folder is no longer the one named),
// and the temporary files are still taken away. A document that replaces a
// regular file is staged readable by its owner only and takes the old
// file's permissions when it is moved over it.
//
// Documents can be written ahead: while the run still builds its other
// documents, writer threads write the finished ones to their temporary
// files, which StageDocument then takes instead of writing them again.
// Writing ahead never decides the outcome of a run: a document that was
// not written completely ahead (a failed write, another name, writers that
// could not start) is written by StageDocument, whose failure then counts.
//
// One run at a time: every call comes from the thread of the run that
// writes the files; the writer threads are the staging's own.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystemBackend.h"

namespace tovrel {

class OutputStaging {
public:
    // The result list's name is taken by another file: the next of
    // "(2)", "(3)", ... is tried, up to this number.
    static constexpr unsigned kMaxNameNumber = 9999;

    // Writer threads at most, and documents waiting per writer at most
    // (WriteAhead waits for room, so few copies wait in memory). Files are
    // created in one folder, which the system locks for every create: on
    // the largest conversion one writer saved 0.12 s of 0.2 s, a second
    // one saved nothing more and doubled the system time.
    static constexpr size_t kMaxWritersAhead = 1;
    // 128 documents (about 1 MB of the largest kind): the run's thread
    // hands documents over without waiting for the writer, and the writer
    // finds a batch waiting whenever it comes back, instead of the two
    // taking turns at every document.
    static constexpr size_t kQueuedPerWriter = 128;
    // Runs of fewer documents write none ahead: starting the writers would
    // cost more than it saves.
    static constexpr size_t kWriteAheadFrom = 64;

    explicit OutputStaging(std::u16string folder);
    // Discard().
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // Writes the bytes to a new temporary file, flushes and closes it, to
    // be moved to the plain file name `name` in the folder by
    // KeepDocuments. False when anything failed; nothing of this call is
    // then left in the folder.
    //
    // With a ticket of WriteAhead for this name and bytes, the temporary
    // file written ahead is taken when it is complete (waiting for it);
    // otherwise, or when the ticket's name or size differ, the bytes are
    // written now and the file of the ticket is removed.
    bool StageDocument(const std::u16string& name, const std::string& bytes,
                       std::optional<size_t> ticket = std::nullopt);

    // The number of writers for a run of this many documents: 0 below
    // WriteAheadFrom(), else one fewer than the processors this process
    // may run on, at least 1 and at most kMaxWritersAhead.
    static size_t WritersFor(size_t documents);
    // kWriteAheadFrom, unless a test lowered it (SetWriteAheadFrom) so that
    // small runs take the path of large ones.
    static size_t WriteAheadFrom() { return writeAheadFrom_.load(); }
    static void SetWriteAheadFrom(size_t documents) { writeAheadFrom_.store(documents); }
    // Opens the folder and starts the writers; false, with nothing started,
    // when the folder cannot be opened or no thread can be started.
    bool StartWritingAhead(size_t writers) noexcept;
    // Hands over the bytes of a finished document whose file will be
    // `name`, to be written on a writer; waits while kQueuedPerWriter
    // documents a writer are waiting. The ticket for StageDocument, or
    // nothing when no writer runs or the document cannot be queued.
    std::optional<size_t> WriteAhead(const std::u16string& name, std::string bytes) noexcept;
    // The same for the bytes of prefix followed by body, which are not
    // copied now (a writer copies them into a buffer of its own): both must
    // stay alive and unchanged until StopBorrowing or Discard returns, or
    // the staging is destroyed.
    std::optional<size_t> WriteAhead(const std::u16string& name, std::string_view prefix,
                                     const std::string& body) noexcept;
    // Copies the borrowed bytes no writer has taken yet (or, without
    // memory for them, stops the writers): from its return on, no writer
    // reads what WriteAhead borrowed.
    void StopBorrowing() noexcept;
    // The same for the result list, whose name KeepResultList chooses.
    bool StageResultList(const std::string& bytes);

    // Moves the staged documents into place in staging order, each
    // replacing a file or link of its name (which is kept aside until
    // Commit or RollBack), and appends each full path to written; room for
    // one more path (the result list's) is reserved there. False at the
    // first one that cannot be moved (a target the caller could not write,
    // for one): then every document moved is taken back (RollBack), every
    // temporary file is removed, and the paths this call appended to
    // written are replaced by those RollBack could not undo. False, moving
    // nothing and removing every temporary file, when the folder's path no
    // longer names the folder the files were staged in.
    bool KeepDocuments(std::vector<std::u16string>& written);
    // Moves the staged result list to the file name `name` in the folder,
    // or when that name is taken to the first free one of
    // NumberedName(name, 2), NumberedName(name, 3), ...; it never replaces
    // anything. The full path, or nothing when it cannot be moved or the
    // folder's path no longer names the staging folder (the temporary file
    // is then removed).
    std::optional<std::u16string> KeepResultList(const std::u16string& name);
    // The run's outcome is final and its files stay: the files the
    // documents replaced, kept aside, are removed.
    void Commit() noexcept;
    // The end of a run that failed: undoes KeepDocuments, last document
    // first (a document that replaced a file gives its name back to that
    // file, one that did not is removed), and then does what Discard does.
    // written (the list KeepDocuments appended to) then holds only what
    // stays of the run, in writing order: the full path of each document
    // left in place and, after it, the full path of the file it replaced,
    // still under the temporary name it was kept aside under (never
    // removed); then the full path of each temporary file that could not be
    // removed.
    void RollBack(std::vector<std::u16string>& written) noexcept;
    // Stops the writers, removes every temporary file not moved into place
    // and undoes what was moved and not committed, naming nothing.
    void Discard() noexcept;

    // name with "(n)" before its extension (the last "." not at the start):
    // "a.xml" -> "a(2).xml".
    static std::u16string NumberedName(const std::u16string& name, unsigned n);

private:
    struct Staged {
        std::u16string temporary;  // name in the folder
        std::u16string target;     // name in the folder
    };
    // A document moved into place and not yet committed.
    struct Placed {
        std::u16string target;               // name in the folder
        std::optional<std::u16string> kept;  // the file it replaced, by its temporary name
    };
    class Writers;  // the writer threads and the documents handed to them

    // The temporary file of a ticket when it holds size bytes for target;
    // removed (and nothing) when it does not.
    std::optional<std::u16string> TakeAhead(size_t ticket, const std::u16string& target,
                                            size_t size) noexcept;
    // Stops the writers and removes every file written ahead and not taken.
    void DropAhead() noexcept;
    // DropAhead, and removes every staged temporary file.
    void DiscardTemporaries() noexcept;
    // The access of a new file for target: owner only when it replaces a
    // regular file.
    NewFileAccess AccessFor(const std::u16string& target);

    // The opened folder (opened at the first call); null when it cannot be
    // opened.
    FolderHandle* Folder();
    // Whether the folder's path still names the opened folder.
    bool StillNamed();
    // Writes a new temporary file; its name, or nothing.
    std::optional<std::u16string> WriteTemporary(const std::string& bytes, NewFileAccess access);
    // Removes an entry of the folder; a removal that failed (for lack of
    // memory, say) is tried once more. False when the entry stays.
    bool RemoveEntry(const std::u16string& name) noexcept;
    // The same for a temporary file, which is recorded when it stays.
    void RemoveTemporary(const std::u16string& name) noexcept;
    // Takes one placed document back; false when it could not be undone.
    bool Undo(const Placed& placed) noexcept;
    // The full paths of what Undo left of placed, appended to left.
    void NameLeft(const Placed& placed, std::vector<std::u16string>& left) const;

    std::u16string folder_;
    std::unique_ptr<FolderHandle> handle_;
    std::vector<Staged> documents_;       // not yet moved into place
    std::vector<Placed> placed_;          // moved into place, in order, until Commit or RollBack
    size_t writtenStart_ = 0;             // the size of KeepDocuments' written before it
    std::vector<std::u16string> strays_;  // temporary files that could not be removed
    std::optional<std::u16string> resultList_;
    std::unique_ptr<Writers> writers_;  // while writing ahead

    static std::atomic<size_t> writeAheadFrom_;
};

}  // namespace tovrel
