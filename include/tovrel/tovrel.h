// Tovrel's plain C++ interface: check CSV files of electronic tax-deduction
// certificates and convert them into the XML documents the e-filing service
// accepts.
//
//     tovrel::Engine engine({"/usr/share/tovrel/definitions"});
//     tovrel::RunOptions options;
//     options.kind = "005";
//     options.form_version = "1.0";
//     tovrel::Result r = engine.Check("certificates.csv", options);
//     for (const tovrel::Error& e : r.errors)
//         std::cout << e.row << ' ' << e.column << ' ' << e.code << ' ' << e.message << '\n';
//
// Texts are UTF-8 in and out; paths are std::filesystem::path. Every call
// is synchronous and returns a Result; none throws (a failure of the
// library itself is the result's unexpected error, "HCD6000E").
//
// Threads: an Engine holds only its options; any number of threads may use
// one Engine, or several, at the same time. Runs side by side are
// independent: each result holds exactly the errors and documents of its
// own run. Progress callbacks are called on the thread that made the call.
//
// This header needs C++17 or later and includes no Windows or COM names.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrel {

// The row of an argument's error (its column is the argument's number).
inline constexpr int32_t kArgumentRow = 99999;
// The entries the detail error text holds at most; the last is then
// "00000-000-HCD6021E".
inline constexpr size_t kMaxListedErrors = 100000;
// The records a CSV text may hold; one more is the file's error HCD6019E.
inline constexpr int32_t kMaxRecords = 10000;
// The largest CSV text, in code page 932 bytes (19 MiB).
inline constexpr uint64_t kMaxCsvBytes = 19922944;

// How bytes handed over are encoded. Every call that takes bytes takes
// their encoding too: there is no default that guesses.
enum class TextEncoding {
    kUtf8,
    kShiftJis,  // code page 932 bytes, as the CSV files are written
};

// A way to ask a run to stop from another thread. Copies share one flag;
// a default-made token is never cancelled. Any thread may use a token.
class CancelToken {
public:
    CancelToken() = default;
    bool CancelRequested() const { return flag_ && flag_->load(); }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Owns the flag its tokens read. RequestCancel may be called from any
// thread, before or during a run; a run that has settled its outcome is no
// longer changed by it.
class CancelSource {
public:
    CancelSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    CancelToken Token() const { return CancelToken(flag_); }
    void RequestCancel() const { flag_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

struct EngineOptions {
    // The folder of the definition files (<form>_<version>_vld.xml and
    // _tpl.xml). Left out: the definitions installed with the library. A
    // folder given is used as it is: an empty one, or one without the
    // form's files, is the run's set-up error.
    std::optional<std::filesystem::path> definitions;
};

struct RunOptions {
    std::string kind;          // the certificate kind, "001" to "006"
    std::string form_version;  // the form version of the definitions, e.g. "1.0"
    // Conversions only: the names the documents carry (software required).
    std::string software_name;
    std::string producer_name;
    // Called after each record of the pass over the records (records done,
    // records in all) and at the end of each step; must not throw (what it
    // throws is ignored).
    std::function<void(int32_t done, int32_t total)> progress;
    CancelToken cancel;
};

enum class Outcome {
    kSucceeded,    // no error; a conversion's documents are in the result
    kFoundErrors,  // the records or the file have errors (every one listed)
    kSetUpError,   // an argument is wrong: no such file or folder, unknown kind or version, ...
    kFailed,       // the run could not finish: its output could not be written, or the
                   // unexpected error ("HCD6000E")
    kCancelled,    // cancelled: no error, no document, no file of the run left
};

enum class ErrorScope {
    kCell,      // one cell of a record
    kRecord,    // a whole record (column 0)
    kFile,      // the whole file or the run (row 0)
    kArgument,  // an argument of the call (row 99999)
};

struct Error {
    int32_t row = 0;          // 1-based record number; 0 the file, 99999 an argument
    int32_t column = 0;       // 1-based column; 0 the whole record; the argument's number
    std::string code;         // "HCD6034E"
    std::string message;      // the code's message
    std::string column_name;  // the column's name in the definitions, or the argument's
    ErrorScope scope = ErrorScope::kCell;
    std::string entry;  // the entry as the detail error text writes it: "00002-006-HCD6034E"
    // The file's 1-based line on which the error's record starts; 0 for the
    // errors of the file and of the arguments.
    int32_t line = 0;
    // A cell error's cell value (UTF-8), as the record holds it (trimmed);
    // nullopt for other errors and when the record has no such column.
    std::optional<std::string> value;
};

// One record of a CSV text, as the run split it.
struct Record {
    int32_t number = 0;  // 1-based, as errors number their rows
    int32_t line = 0;    // the text's 1-based line on which the record starts
    // The record's bytes in the text handed over, without its line end:
    // text.substr(offset, length) is the record exactly as written.
    uint64_t offset = 0;
    uint64_t length = 0;
    std::vector<std::string> cells;  // UTF-8, trimmed, quotes resolved
    // The values the record has. A record wider than its form keeps only
    // one value more than the form's columns in cells; this still counts
    // them all.
    uint64_t value_count = 0;
};

struct Document {
    std::string key;                  // the document's key: the result line's first field
    std::vector<std::string> fields;  // the result line's four fields, unquoted
    std::string result_line;          // the four fields as the result list writes them
    std::string file_name;            // the XML file's name (the last field)
    std::string xml;                  // the document without its XML declaration
    // The file written for it (ConvertFile), empty otherwise.
    std::filesystem::path written_file;
};

struct Result {
    Outcome outcome = Outcome::kSucceeded;
    std::vector<Error> errors;  // sorted by row, column, code; without duplicates
    // The errors as the component's detail error text ("," between entries),
    // character for character.
    std::string detail_text;
    // More than the 100000 entries the text holds were found; the last entry
    // is then "00000-000-HCD6021E".
    bool truncated = false;
    // Every distinct error the run found, also those beyond the cap of the
    // detail text (errors.size() is at most kMaxListedErrors).
    int64_t errors_found = 0;
    int32_t records_read = 0;         // the records the CSV text held
    int32_t records_checked = 0;      // the records whose checks ran before the run ended
    std::vector<Document> documents;  // conversions: in the order of the result list
    // ConvertFile: after a success the XML files in writing order, then the
    // result list. After a failure only the files the run could not undo
    // (one it added and could not remove, or one written over a file of
    // the same name that could not be put back); empty when the folder is
    // as it was.
    std::vector<std::filesystem::path> written_files;
    // The records that have at least one error of a record or a cell, in
    // record order, with all their cells.
    std::vector<Record> error_records;

    bool Succeeded() const { return outcome == Outcome::kSucceeded; }
};

// A check of a validation definition.
struct CheckInfo {
    std::string keyword;             // as the definition writes it: "length", "range", "list", ...
    std::vector<std::string> codes;  // the codes it may report ("HCD6034E")
    std::map<std::string, std::string> attributes;  // its attributes as written (UTF-8)
    std::vector<int32_t> columns;  // 1-based: every column it looks at or reports at
};

struct ColumnInfo {
    int32_t number = 0;             // 1-based
    std::string name;               // as errors' column_name gives it
    std::vector<CheckInfo> checks;  // in the definition's order
};

struct FormInfo {
    std::string kind;     // "005"
    std::string form;     // the form code the definition files are named after
    std::string version;  // "1.0"
    int32_t column_count = 0;
    bool grouped = false;             // column 2 holds a grouping code
    std::vector<ColumnInfo> columns;  // the columns the definition has items for, in order
};

struct FormLookup {
    // kSucceeded with form filled, or kSetUpError with the errors (row
    // 99999) a run would give for the same options.
    Result result;
    FormInfo form;
};

// The definitions installed with the library: <the program's folder>/../
// share/tovrel/definitions when that folder exists (a program installed
// beside the library), else the folder the library was configured to
// install them into.
std::filesystem::path InstalledDefinitions();

namespace detail {
// The folder an Engine made without one uses. A program built against an
// installed package (find_package(Tovrel), pkg-config) is told the
// package's own folder by the package's build settings, wherever the
// package was installed or moved to since.
inline std::filesystem::path DefaultDefinitions() {
#ifdef TOVREL_PACKAGE_DEFINITIONS_DIR
    return std::filesystem::path(TOVREL_PACKAGE_DEFINITIONS_DIR);
#else
    return InstalledDefinitions();
#endif
}
}  // namespace detail

class Engine {
public:
    // options.definitions left out: detail::DefaultDefinitions().
    explicit Engine(EngineOptions options = {})
        : Engine(std::move(options), detail::DefaultDefinitions()) {}

    // The folder the runs read their definitions from.
    const std::filesystem::path& Definitions() const { return definitions_; }

    // Checks a CSV file (code page 932) against the definitions of the kind
    // and version. Nothing is written.
    [[nodiscard]] Result Check(const std::filesystem::path& csv, const RunOptions& options) const;
    // Checks a CSV file and, when it has no error, writes one XML file per
    // document and the result list into outputFolder. After a failure or a
    // cancel no document is kept and the folder is left as it was: the
    // files the run added are removed, the files it wrote over are put
    // back; what could not be undone is listed in written_files.
    [[nodiscard]] Result ConvertFile(const std::filesystem::path& csv, const RunOptions& options,
                                     const std::filesystem::path& outputFolder) const;
    // Checks CSV text held in memory and converts it; the documents stay in
    // the result. The text is limited to the size of the largest file
    // (19 MiB as code page 932; Shift_JIS bytes are measured as they are).
    [[nodiscard]] Result ConvertData(std::string_view csv, const RunOptions& options,
                                     TextEncoding encoding) const;
    // The same for the text as lines (without their line ends).
    [[nodiscard]] Result ConvertLines(const std::vector<std::string>& lines,
                                      const RunOptions& options, TextEncoding encoding) const;
    // Checks CSV text held in memory exactly as Check checks a file of
    // those bytes (the same errors, counts, lines and values; records'
    // offsets are into csv). Nothing is written.
    [[nodiscard]] Result CheckData(std::string_view csv, const RunOptions& options,
                                   TextEncoding encoding) const;
    // What the validation definition of the options' kind and version
    // says: its columns, their names and checks. Only kind, form_version
    // count of the options.
    [[nodiscard]] FormLookup DescribeForm(const RunOptions& options) const;
    // The versions whose validation file the definitions folder holds for
    // the kind, sorted; empty for an unknown kind or a folder that cannot
    // be listed.
    [[nodiscard]] std::vector<std::string> FormVersions(std::string_view kind) const;

private:
    Engine(EngineOptions options, std::filesystem::path fallback);

    std::filesystem::path definitions_;
};

struct MessageEntry {
    std::string code;     // "HCD6034E"
    std::string message;  // UTF-8
};

// The message of a code ("HCD6034E"); empty for a code the table does not
// know.
std::string Message(std::string_view code);
// Every code with its message, in the table's order.
std::vector<MessageEntry> Messages();

// The library's version ("1.2.3").
std::string Version();

struct KindInfo {
    std::string kind;  // "001" to "006"
    std::string form;  // the form code
    bool grouped = false;
};

// Every certificate kind, in order.
[[nodiscard]] std::vector<KindInfo> Kinds();

struct SplitText {
    std::vector<Record> records;
    bool over_limit = false;  // the text held more than kMaxRecords records
};

// The records of a CSV text as a run splits them (blank lines and lines of
// one empty column skipped, quoted parts resolved, any line end), without
// checking them. At most kMaxRecords + 1 records; over_limit when there
// were more than kMaxRecords. Text that is not what encoding says has its
// faulty characters as the run would see them.
[[nodiscard]] SplitText SplitRecords(std::string_view csv, TextEncoding encoding);

struct ShiftJisText {
    std::string bytes;  // the code page 932 bytes; empty when not ok
    bool ok = true;
    // Not ok: the first character code page 932 cannot hold (U+FFFD for
    // bytes that are not UTF-8) and its byte offset in the UTF-8 text.
    char32_t refused = 0;
    size_t refused_at = 0;
};

// UTF-8 as code page 932; never a silent '?'.
[[nodiscard]] ShiftJisText ToShiftJis(std::string_view utf8);
// Code page 932 bytes as UTF-8; nullopt for bytes that are not code page
// 932.
[[nodiscard]] std::optional<std::string> FromShiftJis(std::string_view bytes);

// ---- The facts a report on a run needs beside the run's result ----

// The 1-based columns of a record of the kind that fill its document's
// result line (the fields after the key, in order, without repeats); empty
// for an unknown kind. The kind is trimmed as a run trims it.
[[nodiscard]] std::vector<int32_t> ResultLineColumns(std::string_view kind);

}  // namespace tovrel
