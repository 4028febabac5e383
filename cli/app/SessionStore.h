// The files open in the app, each a session of its own: a second page on
// the same file gets the same session (and sees the same edits). Bounded in
// number and in the bytes held: when a file would pass a bound, the session
// used least recently (and not in use) is closed; its edits are in its
// journal, which offers them back when the file is opened again.
//
// Thread-safe: the store's lock guards the table; each session has a lock
// of its own, held around every use of the session and its journal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AppEngine.h"
#include "CsvSession.h"
#include "EditJournal.h"

namespace tovrel::cli {

struct OpenSession {
    std::mutex lock;
    // Guarded by lock:
    std::unique_ptr<CsvSession> session;
    std::unique_ptr<EditJournal> journal;  // null when the data folder cannot be made
    std::filesystem::path lastOutput;      // the folder of the last conversion
};

class SessionStore {
public:
    static constexpr size_t kMaxSessions = 8;
    // The bytes of the files held in all: four files of the largest size.
    static constexpr uint64_t kMaxBytes = 4 * AppEngine::kMaxCsvBytes;

    // journals: the folder of the journals; none: no journal (the page says so).
    SessionStore(const AppEngine& engine, std::optional<std::filesystem::path> journals,
                 Language language = Language::kJapanese);

    // The session of the file (key: its path, or a dropped file's name and
    // bytes), made from the bytes when none is open.
    // kind and version: as CsvSession takes them (empty: from the file).
    std::shared_ptr<OpenSession> Open(const std::string& key, std::string bytes,
                                      const std::filesystem::path& path, const std::string& name,
                                      const std::string& kind = "",
                                      const std::string& version = "");
    // Makes the session anew over other bytes (after a save): same id.
    void Reopen(OpenSession& open, std::string bytes, const std::filesystem::path& path);
    std::shared_ptr<OpenSession> Find(const std::string& id);
    // The open sessions' ids and revisions.
    std::map<std::string, int64_t> Revisions();
    bool HasJournals() const { return journals_.has_value(); }

private:
    struct Entry {
        std::string key;
        uint64_t bytes = 0;
        uint64_t lastUse = 0;
        std::shared_ptr<OpenSession> open;
    };
    // Closes the least recently used sessions not in use until one of size
    // bytes fits. Called with lock_ held.
    void MakeRoom(uint64_t bytes);
    std::unique_ptr<EditJournal> JournalOf(const std::string& key, const std::string& bytes) const;

    const AppEngine& engine_;
    const std::optional<std::filesystem::path> journals_;
    const Language language_;  // of the hints
    std::mutex lock_;
    std::map<std::string, Entry> entries_;  // by session id; guarded by lock_
    uint64_t uses_ = 0;                     // guarded by lock_
    uint64_t nextId_ = 1;                   // guarded by lock_
};

}  // namespace tovrel::cli
