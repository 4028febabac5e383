// The journal of a session's edits: one line of JSON per edit, undo and
// redo, written (and flushed to the disk) before the edit is answered, so
// that a closed page, a killed server or a crash loses none. One file per
// CSV file (by its path, or a dropped file's name and bytes), owner-only
// (0600, in the owner-only user data folder); its first line names the
// file and the bytes the edits apply to, so that edits are offered back
// only on the same bytes. Cleared when the edits are saved, or discarded.
//
// Not thread-safe: used under its session's lock.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrel::cli {

class EditJournal {
public:
    // The journal of a file in the folder. key: the file's path, or a
    // dropped file's name; original: the bytes the edits apply to.
    EditJournal(const std::filesystem::path& folder, const std::string& key,
                const std::string& original);
    ~EditJournal();
    EditJournal(const EditJournal&) = delete;
    EditJournal& operator=(const EditJournal&) = delete;

    // The edits a journal of an earlier launch holds for these bytes.
    const std::vector<nlohmann::json>& Pending() const { return pending_; }
    // Forgets them (and their file).
    void Discard();
    // Keeps them as the start of this launch's journal.
    void Keep() { pending_.clear(); }
    // Appends an edit; false when it could not be written (the page says so).
    bool Append(const nlohmann::json& edit);
    // Removes the file: the edits are saved.
    void Clear();
    const std::filesystem::path& File() const { return file_; }

private:
    bool OpenForAppend();

    std::filesystem::path file_;
    std::string header_;  // the first line
    std::vector<nlohmann::json> pending_;
    bool append_ = false;  // the file holds this journal's first line: edits go after it
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> out_;
};

}  // namespace tovrel::cli
