#include "pipeline/OutputStaging.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

#include <tovrel/platform/Utf8.h>
#include "platform/FileSystem.h"
#include "platform/Mutex.h"
#include "platform/Processors.h"

namespace tovrel {

namespace {

constexpr size_t kFirstCapacity = 16;
// Documents a waiting writer lets gather before it wakes (unless a file is
// asked for or the writers stop): one wake-up for a batch, not for every
// document.
constexpr size_t kWriterBatch = 16;

}  // namespace

std::atomic<size_t> OutputStaging::writeAheadFrom_{OutputStaging::kWriteAheadFrom};

// The documents handed over are numbered by their tickets and kept in that
// order; a writer takes the next one, writes it and marks it done. Only
// the run's thread adds documents, takes their files and stops the writers.
class OutputStaging::Writers {
public:
    explicit Writers(OutputStaging& staging) : staging_(staging) {}
    ~Writers() { Stop(); }
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

    // Starts up to count threads; false when none started.
    bool Start(size_t count) noexcept {
        queueLimit_ = count * kQueuedPerWriter;
        try {
            threads_.reserve(count);
            for (size_t i = 0; i < count; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (...) {
            // Fewer writers, or none: what they do not write is written later.
        }
        return !threads_.empty();
    }

    // bytes, or when body is given prefix and *body, which stays alive and
    // unchanged until Stop.
    std::optional<size_t> Queue(const std::u16string& target, std::string bytes,
                                std::string_view prefix = {},
                                const std::string* body = nullptr) noexcept {
        size_t ticket = 0;
        try {
            MutexLock lock(mutex_);
            while (!stopping_ && entries_.size() - next_ >= queueLimit_)
                lock.Wait(changed_);
            if (stopping_)
                return std::nullopt;
            Entry entry;
            entry.target = target;
            entry.size = body != nullptr ? prefix.size() + body->size() : bytes.size();
            entry.bytes = std::move(bytes);
            entry.prefix = prefix;
            entry.body = body;
            entries_.push_back(std::move(entry));
            ticket = entries_.size() - 1;
            if ((entries_.size() - next_) % kWriterBatch != 0)
                return ticket;  // a writer is busy, or waits for a whole batch
        } catch (...) {
            return std::nullopt;
        }
        changed_.notify_all();
        return ticket;
    }

    // Waits until the ticket's document is written (or will never be) and
    // hands out its temporary file; matches tells whether it was written
    // for target with size bytes.
    std::optional<std::u16string> Take(size_t ticket, const std::u16string& target, size_t size,
                                       bool& matches) {
        MutexLock lock(mutex_);
        matches = false;
        if (ticket >= entries_.size())
            return std::nullopt;
        Entry& entry = entries_[ticket];
        if (!entry.done && !draining_) {
            draining_ = true;  // no more batches to wait for: every file is wanted now
            changed_.notify_all();
        }
        while (!entry.done && !(stopping_ && ticket >= next_))
            lock.Wait(changed_);
        std::optional<std::u16string> temporary = std::move(entry.temporary);
        entry.temporary.reset();
        matches = temporary && entry.target == target && entry.size == size;
        return temporary;
    }

    // Ends the writers once each has finished the document it writes; the
    // documents no writer took stay unwritten.
    void Stop() noexcept {
        {
            MutexLock lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
        threads_.clear();
    }

    // Copies every borrowed text no writer has taken yet, so that none is
    // read after this returns; false without memory for them (the caller
    // then stops the writers).
    bool Detach() noexcept {
        MutexLock lock(mutex_);
        for (size_t i = next_; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            if (entry.body == nullptr)
                continue;
            if (!Compose(entry, entry.bytes))
                return false;
            entry.body = nullptr;
        }
        return true;
    }

    // After Stop: every file written and not taken, which the caller
    // removes; the documents are forgotten.
    std::vector<std::u16string> TakeLeftovers() noexcept {
        std::vector<std::u16string> leftovers;
        MutexLock lock(mutex_);
        try {
            for (Entry& entry : entries_)
                if (entry.temporary)
                    leftovers.push_back(std::move(*entry.temporary));
        } catch (...) {
            // Out of memory for the list: the rest stay under their
            // temporary names (as after a removal that failed).
        }
        entries_.clear();
        next_ = 0;
        return leftovers;
    }

private:
    struct Entry {
        std::u16string target;
        std::string bytes;  // until a writer takes them
        // Or borrowed: the file is prefix, then *body.
        std::string_view prefix;
        const std::string* body = nullptr;
        size_t size = 0;
        std::optional<std::u16string> temporary;  // when written completely
        bool done = false;
    };

    // The borrowed file of entry into out; false without memory for it.
    static bool Compose(const Entry& entry, std::string& out) noexcept {
        try {
            out.reserve(entry.size);
            out.assign(entry.prefix);
            out += *entry.body;
            return true;
        } catch (...) {
            return false;
        }
    }

    // A whole batch waits, or fewer while the run's thread waits for a file.
    bool HasWork() const TOVREL_REQUIRES(mutex_) {
        const size_t waiting = entries_.size() - next_;
        return waiting >= (draining_ ? 1 : kWriterBatch);
    }

    void Work() noexcept {
        // A borrowed document is put together in the writer's own buffer,
        // kept from file to file: nothing is allocated on one thread and
        // freed on another, which would take the other thread's heap lock.
        std::string own;
        for (;;) {
            size_t ticket = 0;
            std::string bytes;
            bool borrowed = false;
            bool uncopied = false;  // borrowed, but no memory to copy it
            bool roomForBatch = false;
            const std::u16string* target = nullptr;
            {
                MutexLock lock(mutex_);
                while (!stopping_ && !HasWork())
                    lock.Wait(changed_);
                if (stopping_)
                    return;
                ticket = next_++;
                Entry& entry = entries_[ticket];
                bytes = std::move(entry.bytes);
                // Copied while the lock is held: once Detach returns, no
                // writer reads a borrowed text.
                borrowed = entry.body != nullptr && Compose(entry, own);
                uncopied = entry.body != nullptr && !borrowed;
                // Entries never move (a deque that only grows at its end),
                // and only the run's thread adds any: the name stays readable.
                target = &entries_[ticket].target;
                // A full queue wakes the run's thread once there is room for
                // a batch, not for every document.
                roomForBatch = entries_.size() - next_ + kWriterBatch == queueLimit_;
            }
            if (roomForBatch)
                changed_.notify_all();
            std::optional<std::u16string> temporary;
            try {
                if (!uncopied)
                    temporary = staging_.WriteTemporary(borrowed ? own : bytes,
                                                        staging_.AccessFor(*target));
            } catch (...) {
                // Not written ahead: StageDocument writes it.
            }
            bool wanted = false;
            {
                MutexLock lock(mutex_);
                entries_[ticket].temporary = std::move(temporary);
                entries_[ticket].done = true;
                wanted = draining_;  // the run's thread may wait for this file
            }
            if (wanted)
                changed_.notify_all();
        }
    }

    OutputStaging& staging_;
    size_t queueLimit_ = 0;
    std::vector<std::thread> threads_;  // started and joined by the run's thread
    Mutex mutex_;
    std::condition_variable changed_;  // an entry added, taken or done; stopping
    std::deque<Entry> entries_ TOVREL_GUARDED_BY(mutex_);  // by ticket
    size_t next_ TOVREL_GUARDED_BY(mutex_) = 0;            // the first no writer took
    bool stopping_ TOVREL_GUARDED_BY(mutex_) = false;
    // Set when the run's thread first waits for a file: from then on a
    // writer takes every document at once.
    bool draining_ TOVREL_GUARDED_BY(mutex_) = false;
};

OutputStaging::OutputStaging(std::u16string folder) : folder_(std::move(folder)) {}

OutputStaging::~OutputStaging() {
    Discard();
}

FolderHandle* OutputStaging::Folder() {
    if (!handle_)
        handle_ = FileSystem::OpenFolder(folder_);
    return handle_.get();
}

bool OutputStaging::StillNamed() {
    return handle_ && FileSystem::NamesFolder(*handle_, folder_);
}

bool OutputStaging::RemoveEntry(const std::u16string& name) noexcept {
    // Whatever was staged was staged through the handle.
    return handle_ &&
           (FileSystem::DeleteFileIn(*handle_, name) || FileSystem::DeleteFileIn(*handle_, name));
}

void OutputStaging::RemoveTemporary(const std::u16string& name) noexcept {
    if (RemoveEntry(name) || !handle_)
        return;
    try {
        strays_.push_back(name);
    } catch (...) {
        // Out of memory for the name: it stays unnamed.
    }
}

std::optional<std::u16string> OutputStaging::WriteTemporary(const std::string& bytes,
                                                            NewFileAccess access) {
    FolderHandle* const folder = Folder();
    if (folder == nullptr)
        return std::nullopt;
    // Not flushed to the device one by one: a run of 10000 documents would
    // wait for 10000 device flushes (about 5 ms each on a virtual disk).
    // Every byte is with the system when the write returns, and a failed
    // write or close is noticed; the move makes it visible.
    return FileSystem::WriteTemporaryIn(*folder, bytes, access, false);
}

NewFileAccess OutputStaging::AccessFor(const std::u16string& target) {
    // A file it replaces may be private: until the move hands on that
    // file's permissions, nobody else may open the new one. Where the access
    // asked for changes nothing, the look for such a file (a whole folder
    // read under some file systems) is spared.
    if (!FileSystem::HonoursNewFileAccess())
        return NewFileAccess::kPlain;
    FolderHandle* const folder = Folder();
    return folder != nullptr && FileSystem::IsRegularFileIn(*folder, target)
               ? NewFileAccess::kOwnerOnly
               : NewFileAccess::kPlain;
}

bool OutputStaging::StageDocument(const std::u16string& name, const std::string& bytes,
                                  std::optional<size_t> ticket) {
    Staged staged;
    staged.target = name;
    // Room first, so that a temporary file once made is always recorded.
    // Doubled when full: growing by one would move every staged name on
    // every document.
    if (documents_.size() == documents_.capacity())
        documents_.reserve(std::max<size_t>(kFirstCapacity, 2 * documents_.capacity()));
    std::optional<std::u16string> temporary;
    if (ticket)
        temporary = TakeAhead(*ticket, name, bytes.size());
    if (!temporary)
        temporary = WriteTemporary(bytes, AccessFor(name));
    if (!temporary)
        return false;
    staged.temporary = std::move(*temporary);
    documents_.push_back(std::move(staged));
    return true;
}

size_t OutputStaging::WritersFor(size_t documents) {
    if (documents < WriteAheadFrom())
        return 0;
    const size_t processors = Processors::Available();
    return std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, kMaxWritersAhead);
}

bool OutputStaging::StartWritingAhead(size_t writers) noexcept {
    try {
        if (writers_ || writers == 0 || Folder() == nullptr)
            return false;
        writers_ = std::make_unique<Writers>(*this);
    } catch (...) {
        return false;
    }
    if (writers_->Start(writers))
        return true;
    writers_.reset();
    return false;
}

std::optional<size_t> OutputStaging::WriteAhead(const std::u16string& name,
                                                std::string bytes) noexcept {
    if (!writers_)
        return std::nullopt;
    return writers_->Queue(name, std::move(bytes));
}

std::optional<size_t> OutputStaging::WriteAhead(const std::u16string& name, std::string_view prefix,
                                                const std::string& body) noexcept {
    if (!writers_)
        return std::nullopt;
    return writers_->Queue(name, std::string(), prefix, &body);
}

void OutputStaging::StopBorrowing() noexcept {
    if (writers_ && !writers_->Detach())
        DropAhead();  // what is not written ahead is written by StageDocument
}

std::optional<std::u16string> OutputStaging::TakeAhead(size_t ticket, const std::u16string& target,
                                                       size_t size) noexcept {
    if (!writers_)
        return std::nullopt;
    bool matches = false;
    std::optional<std::u16string> temporary;
    try {
        temporary = writers_->Take(ticket, target, size, matches);
    } catch (...) {
        return std::nullopt;  // still listed: removed with the leftovers
    }
    if (temporary && !matches) {
        RemoveTemporary(*temporary);
        temporary.reset();
    }
    return temporary;
}

void OutputStaging::DropAhead() noexcept {
    if (!writers_)
        return;
    writers_->Stop();
    for (const std::u16string& leftover : writers_->TakeLeftovers())
        RemoveTemporary(leftover);
    writers_.reset();
}

bool OutputStaging::StageResultList(const std::string& bytes) {
    if (resultList_) {
        RemoveTemporary(*resultList_);
        resultList_.reset();
    }
    resultList_ = WriteTemporary(bytes, NewFileAccess::kPlain);
    return resultList_.has_value();
}

bool OutputStaging::KeepDocuments(std::vector<std::u16string>& written) {
    DropAhead();  // what was not taken by now is not a document of the run
    if (documents_.empty())
        return true;
    if (!StillNamed()) {
        Discard();
        return false;
    }
    writtenStart_ = written.size();
    // Room first, so that nothing moved into place goes unrecorded.
    written.reserve(written.size() + documents_.size() + 1);
    placed_.reserve(placed_.size() + documents_.size());
    size_t kept = 0;
    bool allKept = true;
    for (; kept < documents_.size(); ++kept) {
        Staged& staged = documents_[kept];
        std::u16string path = FileSystem::Join(folder_, staged.target);
        FileSystem::KeptMove move =
            FileSystem::MoveKeepingIn(*handle_, staged.temporary, staged.target);
        if (!move.moved) {
            allKept = false;
            break;
        }
        // Room reserved, and moves of texts: none of these throws.
        placed_.push_back(Placed{std::move(staged.target), std::move(move.kept)});
        written.push_back(std::move(path));
        staged.temporary.clear();
    }
    documents_.erase(documents_.begin(), documents_.begin() + static_cast<ptrdiff_t>(kept));
    if (!allKept)
        RollBack(written);
    return allKept;
}

void OutputStaging::Commit() noexcept {
    for (const Placed& placed : placed_)
        if (placed.kept)
            RemoveTemporary(*placed.kept);
    placed_.clear();
}

bool OutputStaging::Undo(const Placed& placed) noexcept {
    if (!placed.kept)
        return RemoveEntry(placed.target);
    try {
        // The document took the kept file's permissions: it may be replaced
        // wherever that file could.
        return FileSystem::MoveReplacingIn(*handle_, *placed.kept, placed.target) ||
               FileSystem::MoveReplacingIn(*handle_, *placed.kept, placed.target);
    } catch (...) {
        return false;
    }
}

void OutputStaging::NameLeft(const Placed& placed, std::vector<std::u16string>& left) const {
    if (placed.kept)
        left.push_back(FileSystem::Join(folder_, *placed.kept));
    left.push_back(FileSystem::Join(folder_, placed.target));
}

void OutputStaging::RollBack(std::vector<std::u16string>& written) noexcept {
    if (!placed_.empty())
        written.resize(std::min(writtenStart_, written.size()));
    const auto start = static_cast<ptrdiff_t>(written.size());
    for (size_t i = placed_.size(); i-- > 0;) {
        if (Undo(placed_[i]))
            continue;
        try {
            NameLeft(placed_[i], written);
        } catch (...) {
            // Out of memory for the names: the list stays incomplete.
        }
    }
    // Named last document first, each kept file before its document.
    std::reverse(written.begin() + start, written.end());
    placed_.clear();
    DiscardTemporaries();
    try {
        for (const std::u16string& stray : strays_)
            written.push_back(FileSystem::Join(folder_, stray));
    } catch (...) {
        // Out of memory for the names: the list stays incomplete.
    }
    strays_.clear();
}

std::optional<std::u16string> OutputStaging::KeepResultList(const std::u16string& name) {
    if (!resultList_)
        return std::nullopt;
    const bool named = StillNamed();
    for (unsigned n = 1; named && n <= kMaxNameNumber; ++n) {
        const std::u16string numbered = n == 1 ? name : NumberedName(name, n);
        std::u16string path = FileSystem::Join(folder_, numbered);
        switch (FileSystem::MoveNoReplaceIn(*handle_, *resultList_, numbered)) {
            case CreateOutcome::kDone:
                resultList_.reset();
                return path;
            case CreateOutcome::kExists:
                continue;
            case CreateOutcome::kFailed:
                break;
        }
        break;
    }
    RemoveTemporary(*resultList_);
    resultList_.reset();
    return std::nullopt;
}

void OutputStaging::Discard() noexcept {
    std::vector<std::u16string> unnamed;  // nobody asks what this leaves
    RollBack(unnamed);
}

void OutputStaging::DiscardTemporaries() noexcept {
    DropAhead();
    for (const Staged& staged : documents_)
        if (!staged.temporary.empty())
            RemoveTemporary(staged.temporary);
    documents_.clear();
    if (resultList_) {
        RemoveTemporary(*resultList_);
        resultList_.reset();
    }
}

std::u16string OutputStaging::NumberedName(const std::u16string& name, unsigned n) {
    const size_t dot = name.rfind(u'.');
    const size_t cut = dot == std::u16string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, cut) + u"(" + Utf8::ToUtf16(std::to_string(n)) + u")" + name.substr(cut);
}

}  // namespace tovrel
