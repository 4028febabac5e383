/*
 * Keeps an opened CSV file as its original bytes plus a list of rows, each holding the record as
 * read and its cells as they stand now. The constructor splits the bytes once; after that an edit,
 * undo or redo changes only a row's cells or its deleted flag and then calls Recheck. Recheck
 * settles kind and version first, since the check options come from them, rebuilds the text with
 * Text and hands it to the engine. The view methods turn the rows and the last check into JSON.
 * Rows are never removed or reordered, so a record index stays valid for the whole session.
 */
#include "CsvSession.h"

#include <algorithm>
#include <utility>

#include "AppPaths.h"
#include "DefinitionFolder.h"
#include "FirstRecord.h"

namespace tovrel::cli {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A text of bytes above 0x7F that is valid UTF-8: what a spreadsheet's
// "CSV UTF-8" writes (the tool's hint sees the same).
bool LooksLikeUtf8(std::string_view bytes) {
    // Stays false for pure ASCII, so such a file without a BOM is treated as Shift_JIS.
    bool high = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // The number of continuation bytes the lead byte calls for. Bytes that cannot start a
        // sequence (0x80 to 0xC1 and 0xF5 up) get 0 and end the test. For E3 81 82 it is 2, so i
        // moves on by 3.
        const size_t extra = lead >= 0xF0 && lead <= 0xF4   ? 3
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xC2 && lead <= 0xDF ? 1
                                                            : 0;
        // A sequence cut off by the end of the text fails too: with 7 bytes, a lead at index 5
        // that needs 2 more gives 5 + 2 >= 7.
        if (extra == 0 || i + extra >= bytes.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return high;
}

// A value as a CSV cell: quoted when it holds a comma, a quote or a line
// end, with its quotes doubled.
void AppendCell(const std::string& value, std::string& out) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out += value;
        return;
    }
    // For example, a"b,c is written as "a""b,c".
    out += '"';
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string JoinCells(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        AppendCell(cells[i], line);
    }
    return line;
}

const char* ScopeName(tovrel::ErrorScope scope) {
    switch (scope) {
        case tovrel::ErrorScope::kCell:
            return "cell";
        case tovrel::ErrorScope::kRecord:
            return "record";
        case tovrel::ErrorScope::kFile:
            return "file";
        case tovrel::ErrorScope::kArgument:
            return "argument";
    }
    return "";
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kSucceeded:
            return "succeeded";
        case Outcome::kFoundErrors:
            return "errors";
        case Outcome::kSetUpError:
            return "setup-error";
        case Outcome::kFailed:
            return "failed";
        case Outcome::kCancelled:
            return "cancelled";
    }
    return "";
}

// The columns of the result line that name a certificate's holder, by
// kind: with the kind code (1) and the grouping code (2) they say whose
// certificate a record is.
std::vector<int32_t> HolderColumns(const std::string& kind) {
    if (kind == "001")
        return {4, 7};
    if (kind == "002")
        return {3, 4, 5};
    if (kind == "003")
        return {3, 4};
    if (kind == "004")
        return {21, 3};
    if (kind == "005")
        return {6, 7};
    if (kind == "006")
        return {7, 5};
    return {};
}

}  // namespace

// The engine is kept by reference and must outlive the session. ReadRecords has to come before
// Recheck, which works on the rows it fills.
CsvSession::CsvSession(std::string id, std::string bytes, std::filesystem::path path,
                       std::string name, std::string kind, std::string version,
                       const AppEngine& engine, Language language)
    : id_(std::move(id)),
      original_(std::move(bytes)),
      path_(std::move(path)),
      name_(std::move(name)),
      kind_(std::move(kind)),
      version_(std::move(version)),
      engine_(engine),
      hints_(language, AppPaths::Utf8(engine.Definitions())) {
    // Noted before Recheck fills in kind_ and version_; afterwards an empty string would no longer
    // show that the caller left the choice to the file.
    kindFromFile_ = kind_.empty();
    versionFromFile_ = version_.empty();
    ReadRecords();
    Recheck();
}

void CsvSession::ReadRecords() {
    std::string_view text = original_;
    const bool bom = text.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    utf8_ = bom || LooksLikeUtf8(text);
    // A BOM is no part of the first record: the run would see it as a
    // character of the first cell.
    const size_t skipped = bom ? kUtf8Bom.size() : 0;
    // The split sees the text without its BOM, so its offsets are relative to that. Adding skipped
    // below turns them into offsets in original_, which is what text and Text index with: offset 0
    // becomes 3 in a file with a BOM.
    AppSplit split = AppEngine::Split(text.substr(skipped),
                                      utf8_ ? TextEncoding::kUtf8 : TextEncoding::kShiftJis);
    overLimit_ = split.overLimit;
    rows_.reserve(split.records.size());
    for (AppRecord& record : split.records) {
        record.offset += skipped;
        Row row{record, {}, record.cells, false, 0};
        // A trial conversion of the record's raw bytes, because the cells no longer tell which
        // character was lost. A Shift_JIS file needs no such test and keeps 0.
        if (utf8_) {
            const AppShiftJis held =
                AppEngine::ToShiftJis(text.substr(record.offset, record.length));
            row.unheld = held.ok ? 0 : held.refused;
        }
        rows_.push_back(std::move(row));
    }
    // Each record owns the bytes up to the next one; the first record's
    // prefix stays before it (a BOM is dropped from a file written again).
    for (size_t i = 0; i < rows_.size(); ++i) {
        // With a record at offset 3 of length 10 and the next one at 15, end is 13 and the tail is
        // the 2 bytes between them, such as a CR LF. The last record's tail runs to the end of the
        // file.
        const uint64_t end = rows_[i].record.offset + rows_[i].record.length;
        const uint64_t next = i + 1 < rows_.size() ? rows_[i + 1].record.offset : original_.size();
        rows_[i].tail = original_.substr(end, next - end);
    }
    // Without any record the whole text after the BOM becomes the prefix, so Text still gives
    // those bytes back.
    const uint64_t first = rows_.empty() ? original_.size() : rows_.front().record.offset;
    prefix_ = original_.substr(skipped, first - skipped);
}

// Works per record, not per cell: a noted record stops counting once it is deleted or none of its
// cells contains a "?". Any "?" counts, since one that was in the file looks the same as a
// substituted one.
char32_t CsvSession::Unheld() const {
    for (const Row& row : rows_)
        if (row.unheld != 0 && !row.deleted &&
            std::any_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) {
                return cell.find('?') != std::string::npos;
            }))
            return row.unheld;
    return 0;
}

// Runs at each Recheck, because deleting the first record or editing its first cell can change the
// kind, and with it the versions and columns. Values the caller gave are left alone.
void CsvSession::TakeKindAndVersion() {
    if (kindFromFile_) {
        // The first record's kind; past a header row, the first known kind,
        // so that the header row is the error it is (and its hint says so).
        kind_.clear();
        for (const Row& row : rows_) {
            if (row.deleted)
                continue;
            const std::string kind = DefinitionFolder::Trimmed(row.cells.front());
            // The first live record's kind is the fallback when no record has a known one. With
            // first cells "X" and then "001", kind_ is "X" until "001" proves known and replaces
            // it.
            if (kind_.empty())
                kind_ = kind;
            if (!DefinitionFolder::FormOf(kind).empty()) {
                kind_ = kind;
                break;
            }
        }
        if (kind_.empty() && rows_.empty() && !original_.empty())
            kind_ = FirstRecord::KindOf(original_);
    }
    if (versionFromFile_) {
        const std::vector<std::string> versions = engine_.Versions(kind_);
        // A version is chosen only when there is exactly one; with none or several it stays empty.
        version_ = versions.size() == 1 ? versions.front() : "";
    }
    // The line feed keeps the two parts apart, so that "1" with "23" does not equal "12" with "3".
    // It also makes the first call differ from the empty columnsOf_, so the columns are read at
    // least once.
    const std::string of = kind_ + '\n' + version_;
    if (of != columnsOf_) {
        columns_ = engine_.Columns(Options());
        columnsOf_ = of;
        ++layout_;
    }
}

RunOptions CsvSession::Options() const {
    RunOptions options;
    options.kind = kind_;
    options.form_version = version_;
    return options;
}

// An empty argument hands that choice back to the file, even if an earlier call had fixed it. The
// edits and the undo and redo lists are kept.
void CsvSession::Reconfigure(std::string kind, std::string version) {
    kind_ = std::move(kind);
    version_ = std::move(version);
    kindFromFile_ = kind_.empty();
    versionFromFile_ = version_.empty();
    TakeKindAndVersion();
    ++revision_;
    Recheck();
}

// Decides whether Text writes a record again from its cells or copies its bytes. All records of a
// UTF-8 file are rewritten, edited or not, since their bytes cannot go into a Shift_JIS text as
// they are.
bool CsvSession::Changed(const Row& row) const {
    return utf8_ || row.cells != row.record.cells;
}

// Compares with the file as opened rather than looking at the undo list, so a cell set back to its
// old value counts as unedited although there are steps to undo. Unlike Changed, it ignores the
// encoding.
bool CsvSession::Edited() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& row) { return row.deleted || row.cells != row.record.cells; });
}

std::optional<std::string> CsvSession::Text(char32_t* refused) const {
    std::string text = prefix_;
    // Asked before any conversion: the cells hold a plain "?" by now, which would convert without
    // complaint and lose the original character silently.
    if (const char32_t unheld = Unheld(); unheld != 0) {
        if (refused != nullptr)
            *refused = unheld;
        return std::nullopt;
    }
    if (utf8_) {
        const AppShiftJis converted = AppEngine::ToShiftJis(prefix_);
        if (!converted.ok) {
            if (refused != nullptr)
                *refused = converted.refused;
            return std::nullopt;
        }
        text = converted.bytes;
    }
    for (const Row& row : rows_) {
        // A deleted record goes together with its tail, so its line end and any blank lines after
        // it vanish too.
        if (row.deleted)
            continue;
        if (!Changed(row)) {
            text.append(original_, row.record.offset, row.record.length);
            text += row.tail;
            continue;
        }
        const AppShiftJis converted = AppEngine::ToShiftJis(JoinCells(row.cells) + row.tail);
        if (!converted.ok) {
            if (refused != nullptr)
                *refused = converted.refused;
            return std::nullopt;
        }
        text += converted.bytes;
    }
    return text;
}

void CsvSession::Recheck() {
    TakeKindAndVersion();
    // Rebuilt each time, since the check numbers only the records in the text it is given. With
    // records 0, 1 and 2 and record 1 deleted, live_ is {0, 2}, and the check's row 2 is record 2.
    live_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].deleted)
            live_.push_back(static_cast<int32_t>(i));
    char32_t refused = 0;
    if (std::optional<std::string> text = Text(&refused)) {
        check_ = engine_.Check(*text, Options());
        hints_.Add(Options(), *text, check_);
        check_.errorRecords = {};  // the session holds the cells itself
        return;
    }
    // Only a file that came as UTF-8 can hold such a character: the check
    // says which record holds it, as a check of the file would.
    check_ = engine_.Check(original_, Options());
    hints_.Add(Options(), original_, check_);
    check_.errorRecords = {};
}

// Shared by Apply, Undo and Redo. It checks nothing itself: record must index rows_ and column
// must be at least 1, which Apply ensures before a step is stored.
void CsvSession::Set(int32_t record, int32_t column, const std::string& value) {
    std::vector<std::string>& cells = rows_[static_cast<size_t>(record)].cells;
    if (static_cast<size_t>(column) > cells.size())
        cells.resize(static_cast<size_t>(column));
    cells[static_cast<size_t>(column - 1)] = value;
    // A cell emptied at the end of a record that never had it is no cell.
    const size_t had = rows_[static_cast<size_t>(record)].record.cells.size();
    // Makes undo exact. Setting column 5 of a 3-cell record grows it to 5 cells; undoing writes ""
    // there and the loop drops cells 5 and 4. The cells then equal the opened ones, so a Shift_JIS
    // record gets its original bytes back. It never goes below the opened count.
    while (cells.size() > had && cells.back().empty())
        cells.pop_back();
}

// All refusals come before the first change, so a refused edit leaves the rows, both lists and the
// revision as they were.
std::optional<EditRefusal> CsvSession::Apply(const CellEdit& edit) {
    if (edit.record < 0 || static_cast<size_t>(edit.record) >= rows_.size())
        return EditRefusal{"no-record", 0};
    Row& row = rows_[static_cast<size_t>(edit.record)];
    if (row.deleted)
        return EditRefusal{"deleted", 0};
    Step step{edit, {}};
    if (edit.kind == CellEdit::Kind::kSet) {
        // The upper bound matters because Set grows the record to the column asked for.
        if (edit.column < 1 || edit.column > 100000)
            return EditRefusal{"no-column", 0};
        // Tested here so that an unwritable value never enters the cells, where it would make Text
        // fail for the whole file.
        const AppShiftJis converted = AppEngine::ToShiftJis(edit.value);
        if (!converted.ok)
            return EditRefusal{"refused-character", converted.refused};
        // For a column past the record's end, before stays empty; Undo writes that empty value and
        // Set trims it away again.
        if (static_cast<size_t>(edit.column) <= row.cells.size())
            step.before = row.cells[static_cast<size_t>(edit.column - 1)];
        Set(edit.record, edit.column, edit.value);
    } else {
        row.deleted = true;
    }
    undo_.push_back(std::move(step));
    // The undone steps belong to a state this edit has replaced; redoing them on top of it would
    // mix two histories.
    redo_.clear();
    ++revision_;
    Recheck();
    return std::nullopt;
}

// Reverses the newest step and moves it to redo_ whole, so Redo can apply edit.value again and a
// later Undo still has before. The revision goes up here too: it counts changes and does not
// return to an earlier number.
std::optional<int32_t> CsvSession::Undo() {
    if (undo_.empty())
        return std::nullopt;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    if (step.edit.kind == CellEdit::Kind::kSet)
        Set(step.edit.record, step.edit.column, step.before);
    else
        rows_[static_cast<size_t>(step.edit.record)].deleted = false;
    const int32_t record = step.edit.record;
    redo_.push_back(std::move(step));
    ++revision_;
    Recheck();
    return record;
}

// Mirrors Undo. The step goes back on undo_ directly rather than through Apply, which would clear
// the remaining redo steps.
std::optional<int32_t> CsvSession::Redo() {
    if (redo_.empty())
        return std::nullopt;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    if (step.edit.kind == CellEdit::Kind::kSet)
        Set(step.edit.record, step.edit.column, step.edit.value);
    else
        rows_[static_cast<size_t>(step.edit.record)].deleted = true;
    const int32_t record = step.edit.record;
    undo_.push_back(std::move(step));
    ++revision_;
    Recheck();
    return record;
}

std::vector<int32_t> CsvSession::IdentifyingColumns() const {
    std::vector<int32_t> columns = {1, 2};
    // The kind is trimmed because Reconfigure stores it as given. A kind HolderColumns does not
    // know leaves just columns 1 and 2.
    for (const int32_t column : HolderColumns(DefinitionFolder::Trimmed(kind_)))
        if (std::find(columns.begin(), columns.end(), column) == columns.end())
            columns.push_back(column);
    return columns;
}

nlohmann::json CsvSession::CheckView() const {
    nlohmann::json errors = nlohmann::json::array();
    for (const AppError& e : check_.errors) {
        nlohmann::json error = {{"row", e.row},
                                {"column", e.column},
                                {"line", e.line},
                                {"code", e.code},
                                {"message", e.message},
                                {"columnName", e.columnName},
                                {"scope", ScopeName(e.scope)}};
        // The record's place in the file as opened, for the grid.
        if ((e.scope == tovrel::ErrorScope::kCell || e.scope == tovrel::ErrorScope::kRecord) &&
            e.row >= 1 && static_cast<size_t>(e.row) <= live_.size())
            error["record"] = live_[static_cast<size_t>(e.row - 1)];
        if (e.value)
            error["value"] = *e.value;
        if (!e.hint.empty())
            error["hint"] = e.hint;
        errors.push_back(std::move(error));
    }
    return {{"outcome", OutcomeName(check_.outcome)},
            {"recordsRead", check_.recordsRead},
            {"recordsChecked", check_.recordsChecked},
            {"errorsFound", check_.errorsFound},
            {"truncated", check_.truncated},
            {"clean", check_.Clean()},
            {"errors", std::move(errors)}};
}

// The index is bounds-checked by at(), which throws std::out_of_range; a negative one becomes a
// huge size_t and throws as well.
nlohmann::json CsvSession::RecordView(int32_t record) const {
    const Row& row = rows_.at(static_cast<size_t>(record));
    return {{"record", record}, {"cells", row.cells}, {"deleted", row.deleted}};
}

// The deleted and unheld lists are sent each time, while columns and records come only on request.
// A caller can compare "layout" with the value it last saw to learn whether its columns are out of
// date.
nlohmann::json CsvSession::View(bool withRecords) const {
    nlohmann::json view = {{"id", id_},
                           {"revision", revision_},
                           {"layout", layout_},
                           {"name", name_},
                           {"path", path_.empty() ? "" : path_.string()},
                           {"kind", kind_},
                           {"formVersion", version_},
                           {"versions", engine_.Versions(kind_)},
                           {"utf8", utf8_},
                           {"overLimit", overLimit_},
                           {"edited", Edited()},
                           {"canUndo", !undo_.empty()},
                           {"canRedo", !redo_.empty()},
                           {"identifying", IdentifyingColumns()},
                           {"check", CheckView()}};
    nlohmann::json deleted = nlohmann::json::array();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].deleted)
            deleted.push_back(i);
    view["deleted"] = std::move(deleted);
    nlohmann::json unheld = nlohmann::json::array();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].unheld != 0 && !rows_[i].deleted)
            unheld.push_back(
                {{"record", i}, {"codePoint", static_cast<uint32_t>(rows_[i].unheld)}});
    view["unheld"] = std::move(unheld);
    if (!withRecords)
        return view;
    nlohmann::json columns = nlohmann::json::array();
    for (const AppColumn& column : columns_)
        columns.push_back({{"number", column.number}, {"name", column.name}});
    view["columns"] = std::move(columns);
    nlohmann::json records = nlohmann::json::array();
    for (const Row& row : rows_)
        records.push_back({{"line", row.record.line}, {"cells", row.cells}});
    view["records"] = std::move(records);
    return view;
}

}  // namespace tovrel::cli
