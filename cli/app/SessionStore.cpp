/*
 * Keeps a table of open CSV sessions, matched by file key on opening and by id afterwards. Opening
 * makes room first, then builds the session and its journal; reopening swaps a new session into
 * the same OpenSession, so that holders of the pointer see it. A counter raised on each open and
 * find orders the entries by last use. The store's lock is not held while a session's lock is
 * awaited.
 */
#include "SessionStore.h"

#include <utility>

namespace tovrel::cli {

SessionStore::SessionStore(const AppEngine& engine, std::optional<std::filesystem::path> journals,
                           Language language)
    : engine_(engine), journals_(std::move(journals)), language_(language) {}

std::unique_ptr<EditJournal> SessionStore::JournalOf(const std::string& key,
                                                     const std::string& bytes) const {
    if (!journals_)
        return nullptr;
    return std::make_unique<EditJournal>(*journals_, key, bytes);
}

void SessionStore::MakeRoom(uint64_t bytes) {
    const auto held = [this] {
        uint64_t sum = 0;
        for (const auto& [id, entry] : entries_)
            sum += entry.bytes;
        return sum;
    };
    // Both bounds count the file about to be added: with 8 sessions open, one is closed so that
    // the newcomer is the eighth. An empty table ends the loop, so a single file is let in
    // whatever its size.
    while (!entries_.empty() && (entries_.size() >= kMaxSessions || held() + bytes > kMaxBytes)) {
        auto oldest = entries_.end();
        // A use count of 1 means that the table alone holds the session; with lock_ held, Open and
        // Find cannot hand out another pointer meanwhile.
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.open.use_count() == 1 &&
                (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == entries_.end())
            return;  // every session is in use: the new one goes beyond the bound for now
        entries_.erase(oldest);
    }
}

std::shared_ptr<OpenSession> SessionStore::Open(const std::string& key, std::string bytes,
                                                const std::filesystem::path& path,
                                                const std::string& name, const std::string& kind,
                                                const std::string& version) {
    std::lock_guard<std::mutex> hold(lock_);
    // A key already in the table wins: the bytes passed in are ignored and the session keeps its
    // edits.
    for (auto& [id, entry] : entries_)
        if (entry.key == key) {
            entry.lastUse = ++uses_;
            return entry.open;
        }
    MakeRoom(bytes.size());
    const std::string id = "s" + std::to_string(nextId_++);
    auto open = std::make_shared<OpenSession>();
    // The journal and the size need the bytes before they are moved into the session.
    open->journal = JournalOf(key, bytes);
    const uint64_t size = bytes.size();
    open->session = std::make_unique<CsvSession>(id, std::move(bytes), path, name, kind, version,
                                                 engine_, language_);
    entries_[id] = {key, size, ++uses_, open};
    return open;
}

void SessionStore::Reopen(OpenSession& open, std::string bytes, const std::filesystem::path& path) {
    const std::string key = path.string();
    const CsvSession& old = *open.session;
    // Built before the journal is touched: if this throws, the old session and its journal stay as
    // they were.
    auto fresh = std::make_unique<CsvSession>(old.Id(), std::move(bytes), path,
                                              path.filename().string(), old.Options().kind,
                                              old.Options().form_version, engine_, language_);
    if (open.journal)
        open.journal->Clear();
    open.journal = JournalOf(key, fresh->Original());
    if (open.journal)
        open.journal->Discard();
    std::lock_guard<std::mutex> hold(lock_);
    if (auto found = entries_.find(fresh->Id()); found != entries_.end()) {
        // The entry follows the file to its new path, so a later Open of that path finds this
        // session.
        found->second.key = key;
        found->second.bytes = fresh->Original().size();
    }
    open.session = std::move(fresh);
}

std::shared_ptr<OpenSession> SessionStore::Find(const std::string& id) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return nullptr;
    found->second.lastUse = ++uses_;
    return found->second.open;
}

std::map<std::string, int64_t> SessionStore::Revisions() {
    // The pointers are copied under the store's lock and the sessions locked after its release, so
    // a busy session does not block Open or Find.
    std::vector<std::pair<std::string, std::shared_ptr<OpenSession>>> open;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& [id, entry] : entries_)
            open.emplace_back(id, entry.open);
    }
    std::map<std::string, int64_t> revisions;
    for (const auto& [id, session] : open) {
        std::lock_guard<std::mutex> hold(session->lock);
        revisions[id] = session->session->Revision();
    }
    return revisions;
}

}  // namespace tovrel::cli
