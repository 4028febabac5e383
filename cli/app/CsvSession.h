// One CSV file open in the app: its records as the file holds them, the
// clerk's edits on top (cell values, deleted records) with undo and redo,
// and the check of the whole edited text after every edit.
//
// The text a check sees is the text a save writes: records the clerk did
// not change keep their bytes exactly (with what follows them up to the
// next record: the line end, blank lines), changed records are written
// again from their cells as Shift_JIS. A file that came as UTF-8 is read
// as UTF-8 and written as Shift_JIS.
//
// Not thread-safe: the session store locks a session around each use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppEngine.h"
#include "AppHints.h"

namespace tovrel::cli {

// An edit as the page makes it and the journal keeps it.
struct CellEdit {
    enum class Kind { kSet, kDelete };
    Kind kind = Kind::kSet;
    int32_t record = 0;  // the record's place in the file as opened, 0-based
    int32_t column = 0;  // kSet: 1-based
    std::string value;   // kSet: the new value (UTF-8)
};

// Why an edit was not made.
struct EditRefusal {
    std::string reason;      // "refused-character", "no-record", "deleted"
    char32_t character = 0;  // refused-character: the character code page 932 cannot hold
};

class CsvSession {
public:
    // A session over the bytes of a file (path empty for a dropped file,
    // then name is its name). kind and version may be empty: they are then
    // taken from the file as the tool takes them.
    CsvSession(std::string id, std::string bytes, std::filesystem::path path, std::string name,
               std::string kind, std::string version, const AppEngine& engine,
               Language language = Language::kJapanese);

    const std::string& Id() const { return id_; }
    const std::filesystem::path& Path() const { return path_; }
    const std::string& Name() const { return name_; }
    const std::string& Original() const { return original_; }
    int64_t Revision() const { return revision_; }
    bool CameAsUtf8() const { return utf8_; }
    RunOptions Options() const;

    // Makes an edit and checks the whole text again; the refusal when the
    // edit cannot be made (nothing changed then).
    std::optional<EditRefusal> Apply(const CellEdit& edit);
    // Undoes or redoes the last edit; the record it changed, nothing when
    // there was none.
    std::optional<int32_t> Undo();
    std::optional<int32_t> Redo();
    // Counts revisions on from a session this one replaces.
    void ContinueFrom(int64_t revision) { revision_ = revision + 1; }
    // Takes another kind or form version and checks again.
    void Reconfigure(std::string kind, std::string version);

    // The edited file as Shift_JIS; nothing (and the first refused
    // character) when a cell cannot be written as Shift_JIS, which only a
    // file that came as UTF-8 can hold.
    std::optional<std::string> Text(char32_t* refused = nullptr) const;
    const AppCheck& Check() const { return check_; }
    // Whether any record differs from the file as opened.
    bool Edited() const;
    // The columns that say whose certificate a record is, to keep in view.
    std::vector<int32_t> IdentifyingColumns() const;

    // The session as the page shows it: the records (when asked for), the
    // marks, counts and the state of undo and redo.
    nlohmann::json View(bool withRecords) const;
    // One record as the page shows it: its cells now and whether it is deleted.
    nlohmann::json RecordView(int32_t record) const;

private:
    struct Row {
        AppRecord record;                // as opened
        std::string tail;                // the bytes after it up to the next record
        std::vector<std::string> cells;  // now
        bool deleted = false;
        // A file that came as UTF-8: the first character of the record that
        // code page 932 cannot hold (its cell shows "?" for it); 0 for none.
        char32_t unheld = 0;
    };
    struct Step {
        CellEdit edit;
        std::string before;  // kSet: the value replaced
    };

    void ReadRecords();
    // Takes the kind (and the version, when the folder has one) from the
    // first record when they were not given; reads the columns when they
    // changed.
    void TakeKindAndVersion();
    void Recheck();
    // The first character of a record that shows "?" for a character code
    // page 932 cannot hold, while the record still shows a "?"; 0 for none.
    char32_t Unheld() const;
    void Set(int32_t record, int32_t column, const std::string& value);
    bool Changed(const Row& row) const;
    nlohmann::json CheckView() const;

    std::string id_;
    std::string original_;
    std::filesystem::path path_;
    std::string name_;
    std::string kind_;
    std::string version_;
    bool kindFromFile_ = false;     // kind_ follows the first record (a header row deleted)
    bool versionFromFile_ = false;  // version_ follows the kind
    std::string columnsOf_;         // the kind and version columns_ are of
    int64_t layout_ = 0;            // counts the changes of columns_
    const AppEngine& engine_;
    AppHints hints_;
    bool utf8_ = false;       // the file came as UTF-8 (with or without a BOM)
    std::string prefix_;      // the bytes before the first record
    bool overLimit_ = false;  // more records than a run reads
    std::vector<Row> rows_;
    std::vector<AppColumn> columns_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    AppCheck check_;
    // The records of the text checked, by their place in the file as
    // opened: check_'s record n is rows_[live_[n - 1]].
    std::vector<int32_t> live_;
    int64_t revision_ = 0;
};

}  // namespace tovrel::cli
