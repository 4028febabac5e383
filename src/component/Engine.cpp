/*
 * Gives the public API its behaviour: it turns paths, UTF-8 options and CSV text into the UTF-16
 * arguments and code page 932 bytes that the component works on, and turns what comes back into
 * UTF-8 results. The check and convert methods of Engine refuse unusable arguments first, then
 * build the run's arguments, run the operation and collect errors, records and documents, in that
 * order. DescribeForm drives the pipeline itself up to the loaded definition and reads no CSV. The
 * entry points with a try block catch exceptions and answer with a failed or empty value instead.
 */
#include <tovrel/tovrel.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/RecordedError.h"
#include "common/RunContext.h"
#include "common/Text.h"
#include "component/CallArguments.h"
#include "csv/CsvInput.h"
#include "csv/CsvRecordSet.h"
#include "csv/CsvSource.h"
#include "definition/FormDefinition.h"
#include "definition/FormTable.h"
#include "output/ReportNode.h"
#include "output/ResultLine.h"
#include "pipeline/RunOperation.h"
#include "pipeline/RunPipeline.h"
#include "platform/FileSystem.h"
#include "validation/CheckItem.h"
#include "validation/CheckList.h"
#include "xml/XmlParser.h"

namespace tovrel {

namespace {

namespace fs = std::filesystem;

// The public limits are the component's own.
static_assert(kArgumentRow == RecordedError::kArgumentRow);
static_assert(kMaxListedErrors == ErrorCollector::kMaxDetailEntries);
// SplitRecords compares the component's own record count with the public limit to tell an
// over-long text from another failure, which works only while the two numbers are equal.
static_assert(kMaxRecords == CsvRecordSet::kMaxRecords);
static_assert(kMaxCsvBytes == CsvSource::kMaxFileSize);

std::u16string Wide(std::string_view utf8) {
    return Utf8::ToUtf16(utf8);
}

// Goes through UTF-8 because u8string gives the same encoding on every platform, while the path's
// native string does not. The cast only views the char8_t units as char, and text must stay alive
// until the conversion has read them.
std::u16string WidePath(const fs::path& path) {
    const auto text = path.u8string();
    return Utf8::ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// The UTF-8 bytes are handed over as char8_t, so that the path constructor reads them as UTF-8. A
// plain std::string would be read in the platform's narrow encoding, which can spoil Japanese
// names on Windows.
fs::path PathOf(std::u16string_view text) {
    const std::string utf8 = Utf8::FromUtf16(text);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The run's view of the caller: its cancel token and progress function.
class EngineRun : public RunContext {
public:
    explicit EngineRun(const RunOptions& options) : options_(options) {}

    // After EndCancellation has succeeded the token is no longer consulted, so the answer stays
    // false for the rest of the run.
    bool IsCancelled() const override {
        return !ended_.load() && options_.cancel.CancelRequested();
    }
    // Settles the race between finishing and cancelling: false means that a request came first and
    // the run counts as cancelled, true means that later requests are ignored. Calling it again
    // after a true answer gives true again.
    bool EndCancellation() const override {
        if (IsCancelled())
            return false;
        ended_.store(true);
        return true;
    }
    void ReportProgress(uint32_t progress, uint32_t progressMax) const override {
        if (!options_.progress)
            return;
        try {
            options_.progress(static_cast<int32_t>(progress), static_cast<int32_t>(progressMax));
        } catch (...) {
            // The caller's own failure must not end the run.
        }
    }

private:
    // Held by reference, so the options must outlive this object. RunAndCollect keeps the object
    // on its stack for one run only, while its caller holds the options.
    const RunOptions& options_;
    // Set once the run's outcome is settled: a later request does not count.
    mutable std::atomic<bool> ended_{false};
};

ErrorScope ScopeOf(const RecordedError& error) {
    switch (error.ScopeOf()) {
        case RecordedError::Scope::kArgument:
            return ErrorScope::kArgument;
        case RecordedError::Scope::kFile:
            return ErrorScope::kFile;
        case RecordedError::Scope::kRecord:
            return ErrorScope::kRecord;
        case RecordedError::Scope::kCell:
            break;
    }
    // The cell scope leaves the switch by break and ends here, so that a value outside the listed
    // ones still gets a result.
    return ErrorScope::kCell;
}

// A stored cell as UTF-8.
std::string CellText(std::string_view ansi) {
    if (CodePage932::IsAscii(ansi))  // the same bytes in both: most cells
        return std::string(ansi);
    return Utf8::FromUtf16(CodePage932::ToWide(ansi));
}

// Maps byte offsets of the code page 932 text a run made of UTF-8 text back
// to the UTF-8 text, walking it once for offsets asked in ascending order.
class Utf8Offsets {
public:
    explicit Utf8Offsets(std::string_view utf8) : utf8_(utf8) {}

    // Moves forward until the code page 932 size of the characters passed reaches ansiOffset, then
    // gives the UTF-8 position. With "aあb" the sizes are 1, 2, 1 in code page 932 and 1, 3, 1 in
    // UTF-8, so offset 1 gives 1 and offset 3 gives 4. An offset smaller than an earlier one gives
    // the current position, since the walk does not go back; an offset past the end gives the
    // text's size.
    uint64_t Of(uint64_t ansiOffset) {
        while (ansi_ < ansiOffset && at_ < utf8_.size()) {
            const size_t length = Utf8::SequenceLength(utf8_, at_);
            // An invalid sequence has length 0 and is counted as one byte on both sides. Without
            // this step the loop would stand still on it.
            const size_t step = length == 0 ? 1 : length;
            ansi_ +=
                length == 0 ? 1 : CodePage932::AnsiSize(Utf8::ToUtf16(utf8_.substr(at_, step)));
            at_ += step;
        }
        return at_;
    }

private:
    std::string_view utf8_;
    size_t at_ = 0;
    uint64_t ansi_ = 0;
};

// Record `index` of the run's records, its place in the text handed over
// (offsets maps them for UTF-8 text; null: the text is the one read).
Record RecordOf(const CsvRecordSet& records, int index, Utf8Offsets* offsets) {
    Record record;
    record.number = index + 1;
    // A record without a known place keeps the default line, offset and length, but still gets its
    // number and cells.
    const std::optional<CsvSource::Place> place = records.PlaceOf(index);
    if (place) {
        record.line = place->line;
        record.offset = place->offset;
        record.length = place->length;
        if (offsets != nullptr) {
            // The start must be asked before the end, as the walk only goes forward. The length is
            // the difference of the two mapped positions, because a record's UTF-8 length differs
            // from its code page length as soon as it holds Japanese text.
            record.offset = offsets->Of(place->offset);
            record.length = offsets->Of(place->offset + place->length) - record.offset;
        }
    }
    const int columns = records.ColumnCount(index);
    record.cells.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        record.cells.push_back(CellText(records.Cell(index, c).value_or(std::string_view())));
    record.value_count = records.ValueCount(index);
    return record;
}

// Each error's line and cell value, and the records with errors, from the
// run's own records.
void AddRecordFacts(Result& result, const CsvRecordSet& records, Utf8Offsets* offsets) {
    // Collects the 1-based numbers of records with errors, with repeats, to be sorted and made
    // unique below.
    std::vector<int32_t> rows;
    for (Error& error : result.errors) {
        if (error.scope != ErrorScope::kCell && error.scope != ErrorScope::kRecord)
            continue;
        // Error rows count from 1 and the record set from 0. A row outside the set is skipped: its
        // error keeps no line or value and adds no record.
        const int index = error.row - 1;
        if (index < 0 || index >= records.RecordCount())
            continue;
        if (const std::optional<CsvSource::Place> place = records.PlaceOf(index))
            error.line = place->line;
        if (error.scope == ErrorScope::kCell)
            if (const std::optional<std::string_view> cell = records.Cell(index, error.column - 1))
                error.value = CellText(*cell);
        rows.push_back(error.row);
    }
    // Sorting is needed twice over: unique drops only neighbouring repeats, and the offset mapping
    // in RecordOf needs records in ascending order. Rows 3, 1, 3 become 1, 3, so a record with two
    // errors is listed once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    result.error_records.reserve(rows.size());
    for (const int32_t row : rows)
        result.error_records.push_back(RecordOf(records, row - 1, offsets));
}

// An error as the plain API gives it, without the facts of its record.
Error ErrorOf(const RecordedError& recorded) {
    // Line, value and column name stay at their defaults here: AddErrors fills in the name and
    // AddRecordFacts the other two, when the records were kept.
    Error error;
    error.row = recorded.row;
    error.column = recorded.column;
    error.code = Utf8::FromUtf16(ErrorTable::CodeOf(recorded.messageNo));
    error.message = Utf8::FromUtf16(ErrorTable::MessageOf(recorded.messageNo));
    error.scope = ScopeOf(recorded);
    error.entry = Utf8::FromUtf16(ErrorCollector::EntryText(recorded));
    return error;
}

// The run's errors, the detail error text made of them and the names of
// their columns.
// columnNames: the names of the run's columns, by number.
void AddErrors(Result& result, const std::vector<RecordedError>& errors, bool truncated,
               const std::map<int32_t, std::string>& columnNames) {
    result.detail_text = Utf8::FromUtf16(ErrorCollector::DetailText(errors));
    result.errors.reserve(errors.size());
    for (const RecordedError& recorded : errors) {
        Error error = ErrorOf(recorded);
        // For an argument error the column is the number of the argument, not of a CSV column, so
        // the name comes from the argument list. Errors of file and record scope get no column
        // name.
        if (error.scope == ErrorScope::kArgument) {
            error.column_name = CallArguments::NameOf(error.column);
        } else if (error.scope == ErrorScope::kCell) {
            const auto found = columnNames.find(error.column);
            if (found != columnNames.end())
                error.column_name = found->second;
        }
        result.errors.push_back(std::move(error));
    }
    result.truncated = truncated;
}

// The result line's fields, unquoted: each field is in double quotes, with
// inner double quotes doubled.
std::vector<std::string> FieldsOf(std::u16string_view line) {
    // Example: the line "a","b""c" gives the two fields a and b"c. The first quote opens a field,
    // a doubled quote adds one quote to it, and a single quote closes it.
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        // Text that does not start with a quote ends the parse, and the fields read so far are
        // returned. An empty line gives no fields.
        if (line[i] != u'"')
            break;
        std::u16string field;
        ++i;
        while (i < line.size()) {
            if (line[i] == u'"') {
                // Looks one character ahead, with the bound checked first, to tell an inner quote
                // from the closing one. An empty field works too: in "","x" the second quote is
                // followed by a comma and so closes the field.
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field.push_back(u'"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field.push_back(line[i++]);
        }
        fields.push_back(Utf8::FromUtf16(field));
        // The comma is skipped only between fields, so a comma at the very end of the line adds no
        // empty field.
        if (i < line.size() && line[i] == u',')
            ++i;
    }
    return fields;
}

// The last part of a path as the component writes it.
std::u16string FileNamePart(std::u16string_view path) {
    const size_t separator = path.find_last_of(u"/\\");
    return std::u16string(separator == std::u16string_view::npos ? path
                                                                 : path.substr(separator + 1));
}

// Takes the documents out of the run's store one by one, so that a large
// conversion holds its documents twice for one document only.
void AddDocuments(Result& result, DocumentStore& store) {
    // Lets a document find its written file by name alone, as its result line gives a file name
    // and the store gives paths. If two paths end in the same name, emplace keeps the first.
    std::map<std::u16string, fs::path> writtenByName;
    for (const std::u16string& file : store.writtenFiles) {
        writtenByName.emplace(FileNamePart(file), PathOf(file));
        result.written_files.push_back(PathOf(file));
    }
    result.documents.reserve(store.keys.size());
    // Going by the key list rather than the map gives the documents the list's order.
    for (const DocumentKey& key : store.keys) {
        // Extracting takes the entry out of the map, and the node is destroyed at the end of this
        // turn, which frees what was not moved out. A key without an entry, or one listed twice,
        // gives an empty node and is passed over.
        auto node = store.documents.extract(key);
        if (node.empty())
            continue;
        StoredDocument& stored = node.mapped();
        Document document;
        document.fields = FieldsOf(stored.resultLine);
        // The first field of the result line serves as the key. The guard matters because front()
        // on an empty vector is undefined, and FieldsOf returns none for a line without a leading
        // quote.
        document.key = document.fields.empty() ? std::string() : document.fields.front();
        document.result_line = Utf8::FromUtf16(stored.resultLine);
        const std::u16string fileName = ResultLine::FileNameOf(stored.resultLine);
        document.file_name = Utf8::FromUtf16(fileName);
        document.xml = std::move(stored.xml);  // UTF-8 already
        const auto written = writtenByName.find(fileName);
        if (written != writtenByName.end())
            document.written_file = written->second;
        result.documents.push_back(std::move(document));
    }
    // Must come after the loop, which still needs the store's keys and documents.
    store.ClearDocuments();
}

// A failed run's outcome by its errors: an argument's error is the
// set-up's, the unexpected error and an output file that cannot be written
// are failures, any other error is the data's.
Outcome FailureOf(const std::vector<RecordedError>& errors) {
    // Remembers a failure instead of returning at once, because an argument's error later in the
    // list outranks it. For the errors HCD6000E and then an argument's error, the outcome is
    // kSetUpError, whatever their order.
    bool failed = false;
    for (const RecordedError& e : errors) {
        if (e.ScopeOf() == RecordedError::Scope::kArgument)
            return Outcome::kSetUpError;
        failed = failed || e.messageNo == HCD6000E || e.messageNo == HCD6028E;
    }
    return failed ? Outcome::kFailed : Outcome::kFoundErrors;
}

// The run's own end decides first; its errors are looked at only when it was neither cancelled nor
// successful.
Outcome OutcomeOf(const RunOperation::Outcome& run) {
    if (run.end == RunOperation::End::kCancelled)
        return Outcome::kCancelled;
    if (run.end == RunOperation::End::kSucceeded)
        return Outcome::kSucceeded;
    return FailureOf(run.errors);
}

// The result of a call that could not run at all.
Result UnexpectedResult(const char* method) {
    // Called from catch blocks, so it has a try of its own: building the texts allocates and may
    // throw again. The outcome is set before that work, so that a second failure still leaves a
    // result marked as failed, only without its error entry.
    Result result;
    try {
        result.outcome = Outcome::kFailed;
        TOVREL_LOG(method, logmsg::kUnexpected);
        const std::vector<RecordedError> unexpected = {RecordedError{0, 0, HCD6000E}};
        AddErrors(result, unexpected, false, {});
        result.errors_found = 1;
    } catch (...) {
    }
    return result;
}

// utf8: the UTF-8 text handed over, whose records' offsets are mapped to it.
Result RunAndCollect(RunOperation::Kind kind, RunOperation::Arguments& arguments,
                     const RunOptions& options, const char* method,
                     std::optional<std::string_view> utf8 = std::nullopt) {
    try {
        DebugLog::Init();
        const EngineRun context(options);
        // Asks the run to hand its records back, from which error lines, cell values and error
        // records are taken below.
        arguments.keepRecords = true;
        RunOperation::Outcome run = RunOperation::Run(kind, arguments, context, method, {});
        Result result;
        // Has to come before AddRecordFacts, which goes through result.errors and completes the
        // entries made here.
        AddErrors(result, run.errors, run.truncated, run.columnNames);
        result.errors_found = run.errorsFound;
        if (run.records) {
            // The mapper is made for this one collection, as its walk starts at the beginning of
            // the text and cannot be used twice. Without UTF-8 text the pointer passed on is null
            // and the run's offsets stand.
            std::optional<Utf8Offsets> offsets;
            if (utf8)
                offsets.emplace(*utf8);
            AddRecordFacts(result, *run.records, offsets ? &*offsets : nullptr);
            // Frees the records before the documents are moved out, so that a large run does not
            // hold both longer than needed.
            run.records.reset();
        }
        AddDocuments(result, run.documents);
        result.records_read = run.recordsRead;
        result.records_checked = run.recordsChecked;
        // Reads run.errors once more, which is why AddErrors copies from them instead of moving
        // them.
        result.outcome = OutcomeOf(run);
        return result;
    } catch (...) {
        return UnexpectedResult(method);
    }
}

// Fills only what the kinds of run share. The caller adds its own input, a path or text in memory,
// and the output folder where there is one.
RunOperation::Arguments ArgumentsOf(const RunOptions& options, const fs::path& definitions) {
    RunOperation::Arguments a;
    a.deductionType = Wide(options.kind);
    a.version = Wide(options.form_version);
    a.propertyFolderPath = WidePath(definitions);
    a.softwareName = Wide(options.software_name);
    a.producerName = Wide(options.producer_name);
    return a;
}

// A run over text held in memory, as the run reads it.
Result RunInMemory(RunOperation::Kind kind, const fs::path& definitions, CsvInput csv,
                   const RunOptions& options, const char* method,
                   std::optional<std::string_view> utf8) {
    try {
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions);
        arguments.csvData = std::move(csv);
        return RunAndCollect(kind, arguments, options, method, utf8);
    } catch (...) {
        return UnexpectedResult(method);
    }
}

// A run over one text held in memory; UTF-8 text is converted to code page
// 932 first, and refused when that would change it. Shift_JIS bytes go to
// the run as they are.
Result RunText(RunOperation::Kind kind, const fs::path& definitions, std::string_view csv,
               const RunOptions& options, TextEncoding encoding, const char* method) {
    try {
        // Tells the argument check whether the names in the options take part: they do for a
        // conversion and not for a check. The two null pointers stand for the CSV path and output
        // folder that a run over text does not have.
        const bool takesNames = kind == RunOperation::Kind::kConvertData;
        if (auto refused =
                CallArguments::RefuseNul(options, definitions, nullptr, nullptr, takesNames))
            return std::move(*refused);
        if (encoding == TextEncoding::kShiftJis)
            return RunInMemory(kind, definitions, CsvInput::FromAnsi(csv), options, method,
                               std::nullopt);
        // The converted bytes are a local that lives until the run below has returned. The
        // original UTF-8 text goes along with them, so that offsets in the converted bytes can be
        // mapped back to what the caller handed over.
        CallArguments::RunText text = CallArguments::ShiftJisForRun(csv);
        if (text.refusal)
            return std::move(*text.refusal);
        return RunInMemory(kind, definitions, CsvInput::FromAnsi(text.bytes), options, method, csv);
    } catch (...) {
        return UnexpectedResult(method);
    }
}

}  // namespace

// A definitions folder given in the options wins, and the fallback is used only when none was
// given.
Engine::Engine(EngineOptions options, fs::path fallback)
    : definitions_(options.definitions ? std::move(*options.definitions) : std::move(fallback)) {}

fs::path InstalledDefinitions() {
    fs::path configured(TOVREL_INSTALLED_DEFINITIONS);
#ifndef _WIN32
    try {
        // Never a place relative to the current folder, where anyone may
        // have put one: only beside the program's own absolute path.
        std::error_code error;
        // The link names the running program's file on Linux. The error_code overload reports a
        // failure without throwing, and the configured folder is then returned.
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        if (error || !self.is_absolute())
            return configured;
        // For a program at /opt/x/bin/tool the parent is /opt/x/bin, and the joined path is
        // normalised to /opt/x/share/tovrel/definitions. It is used only if it exists as a folder.
        fs::path beside =
            (self.parent_path() / ".." / "share" / "tovrel" / "definitions").lexically_normal();
        if (fs::is_directory(beside, error))
            return beside;
    } catch (...) {
    }
#endif
    return configured;
}

// The CSV goes to the run as a path, so there is no UTF-8 text to map to and the records' offsets
// stay as the run reports them.
Result Engine::Check(const fs::path& csv, const RunOptions& options) const {
    constexpr const char* kMethod = "Engine::Check";
    try {
        if (auto refused = CallArguments::RefuseNul(options, definitions_, &csv, nullptr, false))
            return std::move(*refused);
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions_);
        arguments.csvFilePath = WidePath(csv);
        return RunAndCollect(RunOperation::Kind::kCheck, arguments, options, kMethod);
    } catch (...) {
        return UnexpectedResult(kMethod);
    }
}

// The argument check gets both paths and the flag for names, since a conversion uses them all.
// They are checked before WidePath turns them into the run's arguments.
Result Engine::ConvertFile(const fs::path& csv, const RunOptions& options,
                           const fs::path& outputFolder) const {
    constexpr const char* kMethod = "Engine::ConvertFile";
    try {
        if (auto refused =
                CallArguments::RefuseNul(options, definitions_, &csv, &outputFolder, true))
            return std::move(*refused);
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions_);
        arguments.csvFilePath = WidePath(csv);
        arguments.outputFolderPath = WidePath(outputFolder);
        return RunAndCollect(RunOperation::Kind::kConvertFile, arguments, options, kMethod);
    } catch (...) {
        return UnexpectedResult(kMethod);
    }
}

Result Engine::ConvertData(std::string_view csv, const RunOptions& options,
                           TextEncoding encoding) const {
    return RunText(RunOperation::Kind::kConvertData, definitions_, csv, options, encoding,
                   "Engine::ConvertData");
}

Result Engine::CheckData(std::string_view csv, const RunOptions& options,
                         TextEncoding encoding) const {
    return RunText(RunOperation::Kind::kCheckData, definitions_, csv, options, encoding,
                   "Engine::CheckData");
}

Result Engine::ConvertLines(const std::vector<std::string>& lines, const RunOptions& options,
                            TextEncoding encoding) const {
    constexpr const char* kMethod = "Engine::ConvertLines";
    try {
        if (auto refused = CallArguments::RefuseNul(options, definitions_, nullptr, nullptr, true))
            return std::move(*refused);
        if (encoding == TextEncoding::kShiftJis)
            return RunInMemory(RunOperation::Kind::kConvertData, definitions_,
                               CsvInput::FromAnsiLines(lines), options, kMethod, std::nullopt);
        // Conversion is done for the whole list before anything runs, so a refusal means that no
        // line was processed.
        const CallArguments::RunLines converted = CallArguments::ShiftJisForRun(lines);
        if (converted.refusal)
            return *converted.refusal;
        // Records' offsets are into the lines joined with CR LF, as the run
        // reads them.
        std::string joined;
        // The last line gets a CR LF as well. For the lines "ab" and "c" the joined text is 7
        // bytes long and the second record starts at offset 4. It must outlive the call below,
        // which holds only a view of it.
        for (const std::string& line : lines)
            joined.append(line).append("\r\n");
        return RunInMemory(RunOperation::Kind::kConvertData, definitions_,
                           CsvInput::FromAnsiLines(converted.lines), options, kMethod, joined);
    } catch (...) {
        return UnexpectedResult(kMethod);
    }
}

namespace {

std::string Narrow(std::u16string_view text) {
    return Utf8::FromUtf16(text);
}

// The 1-based columns of the loaded tree's 0-based indexes that lie in the
// form (a definition's number below 1 is kept negative).
void AddColumns(const std::vector<int32_t>& indexes, int32_t columnCount,
                std::vector<int32_t>& columns) {
    // With 10 columns the indexes 0, 9, 10 and -1 give the columns 1 and 10. A column count of 0
    // or less means that no upper limit is applied.
    for (const int32_t index : indexes)
        if (index >= 0 && (columnCount <= 0 || index < columnCount))
            columns.push_back(index + 1);
}

// Gathers the columns a check touches from its item, its own attributes and its preconditions.
// They may overlap, so they are sorted and made unique at the end. ownColumn is 1-based already,
// while the indexes read from the check are 0-based and go through AddColumns.
CheckInfo CheckInfoOf(const CheckItem& check, int32_t ownColumn, int32_t columnCount) {
    CheckInfo info;
    info.keyword = Narrow(check.Keyword());
    for (const MessageNo code : check.ReportedCodes())
        info.codes.push_back(Narrow(ErrorTable::CodeOf(code)));
    for (const auto& [name, value] : check.WrittenAttributes())
        info.attributes.emplace(Narrow(name), Narrow(value));
    if (ownColumn > 0)
        info.columns.push_back(ownColumn);
    AddColumns({check.Column()}, columnCount, info.columns);
    const auto addOf = [&](const CheckItem& item) {
        for (const auto* list : {&item.CheckColumns(), &item.CheckColumns2(), &item.ErrPos()})
            AddColumns(*list, columnCount, info.columns);
    };
    addOf(check);
    // A precondition's columns decide whether the check applies.
    for (const auto& outer : check.Outers()) {
        AddColumns({outer->Column()}, columnCount, info.columns);
        addOf(*outer);
    }
    std::sort(info.columns.begin(), info.columns.end());
    info.columns.erase(std::unique(info.columns.begin(), info.columns.end()), info.columns.end());
    return info;
}

// The items of the validation report; a column that several items name
// keeps the first item's place, with the checks of all of them.
void AddColumnsOf(const ReportNode& report, int32_t columnCount,
                  const std::map<int32_t, std::string>& labels, FormInfo& form) {
    // Maps a column number to its index in form.columns. An index stays right while the vector
    // grows, where a pointer or reference could dangle after push_back.
    std::map<int32_t, size_t> placeOf;
    for (const auto& item : report.Children()) {
        std::vector<int32_t> own;
        // Used here as a range check as well: an item whose column lies outside the form gives an
        // empty list and is left out together with its checks.
        AddColumns({item->Column()}, columnCount, own);
        if (own.empty())
            continue;
        const int32_t number = own.front();
        auto [place, added] = placeOf.emplace(number, form.columns.size());
        if (added) {
            ColumnInfo column;
            column.number = number;
            const auto label = labels.find(number);
            // A column without a label takes the item's id as its name.
            column.name = label != labels.end() ? label->second : Narrow(item->Id());
            form.columns.push_back(std::move(column));
        }
        const CheckList* checks = item->Validator();
        if (checks == nullptr)
            continue;
        for (size_t i = 0; i < checks->ItemCount(); ++i)
            form.columns[place->second].checks.push_back(
                CheckInfoOf(checks->Item(i), number, columnCount));
    }
    // Has to wait until the loop is done, because sorting moves the columns and makes the indexes
    // in placeOf wrong.
    std::sort(form.columns.begin(), form.columns.end(),
              [](const ColumnInfo& a, const ColumnInfo& b) { return a.number < b.number; });
}

// Loads the validation definition set-up checked, as a run loads it, from
// the parse the set-up kept.
bool LoadForm(RunPipeline& pipeline, FormInfo& form) {
    int columnCount = 0;
    if (!pipeline.LoadValidation(columnCount))
        return false;
    form.column_count = columnCount;
    // The definition is dereferenced only after LoadValidation has succeeded. Just the first
    // report is described, and a definition without reports still succeeds with a column count and
    // no columns.
    const FormDefinition& definition = *pipeline.Definition();
    if (!definition.Reports().empty())
        AddColumnsOf(*definition.Reports().front(), columnCount, pipeline.ColumnNames(), form);
    return true;
}

// The unit of code page 932 that one UTF-8 character at pos (of length
// `length`, 0 for an invalid sequence) becomes; nothing when it has none.
std::optional<std::string> ShiftJisOf(std::string_view utf8, size_t pos, size_t length) {
    if (length == 0)
        return std::nullopt;
    const std::string_view character = utf8.substr(pos, length);
    // A single-byte character is the same in both encodings and returns here. This also lets a
    // real question mark through, which the test for '?' below would otherwise refuse.
    if (length == 1)
        return std::string(character);
    const std::u16string wide = Utf8::ToUtf16(character);
    // Converting back must give the same character. This refuses one that the code page replaces
    // by a similar character, which a test for '?' alone would miss.
    std::string bytes = CodePage932::ToAnsi(wide);
    // The code page writes '?' for what it cannot hold.
    if (bytes == "?" || CodePage932::ToWide(bytes) != wide)
        return std::nullopt;
    return bytes;
}

char32_t CodePointOf(std::string_view utf8, size_t pos, size_t length) {
    if (length == 0)
        return U'\xFFFD';
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    // The mask keeps the payload bits of the lead byte: for a length of 3 it is 0xFF >> 4 = 0x0F.
    // For あ, the bytes E3 81 82, this gives 3, then (3 << 6) | 1 = 0xC1, then (0xC1 << 6) | 2 =
    // 0x3042.
    char32_t c = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(utf8[pos + i]) & 0x3Fu);
    return c;
}

// The code page 932 text a run makes of the caller's text: Shift_JIS bytes
// as they are, so that records' offsets are the bytes'.
std::string RunTextOf(std::string_view csv, TextEncoding encoding) {
    if (encoding == TextEncoding::kShiftJis)
        return std::string(csv);
    // Nothing is refused here, unlike in ToShiftJis: a character the code page cannot hold is
    // replaced, and the text can still be split into records.
    return CodePage932::ToAnsi(Utf8::ToUtf16(csv));
}

}  // namespace

FormLookup Engine::DescribeForm(const RunOptions& options) const {
    constexpr const char* kMethod = "Engine::DescribeForm";
    FormLookup lookup;
    try {
        if (auto refused =
                CallArguments::RefuseNul(options, definitions_, nullptr, nullptr, false)) {
            lookup.result = std::move(*refused);
            return lookup;
        }
        DebugLog::Init();
        XmlParser library;  // in use for the whole lookup, as in a run
        library.TryAddUse();
        // Declared before the pipeline, which is given a reference to it, so that it is destroyed
        // after the pipeline.
        ErrorCollector errors;
        RunPipeline pipeline(errors);
        const RunOperation::Arguments arguments = ArgumentsOf(options, definitions_);
        bool ready =
            pipeline.SetUpDataCheck(arguments.deductionType.c_str(), arguments.version.c_str(),
                                    arguments.propertyFolderPath.c_str());
        if (ready) {
            lookup.form.kind = Narrow(pipeline.DeductionType());
            lookup.form.form = Narrow(pipeline.FormCode());
            lookup.form.version = Narrow(pipeline.Version());
            lookup.form.grouped = FormTable::GroupingFlagOf(pipeline.FormCode()) == 1;
            // May fail after filling part of the form, which is why the form is reset on the way
            // out below.
            ready = LoadForm(pipeline, lookup.form);
        }
        if (ready) {
            lookup.result.outcome = Outcome::kSucceeded;
            return lookup;
        }
        std::vector<RecordedError> recorded = errors.TakeDetailErrors();
        const bool truncated = errors.LastTruncated();
        // Makes sure that a failed lookup carries at least one error, even when the pipeline
        // stopped without recording one.
        if (recorded.empty())
            recorded = RunOperation::UnexpectedErrors(kMethod, logmsg::kUnexpected);
        lookup.form = FormInfo();
        AddErrors(lookup.result, recorded, truncated, pipeline.ColumnNames());
        lookup.result.errors_found = static_cast<int64_t>(lookup.result.errors.size());
        // No CSV data is read here, so kFoundErrors from FailureOf would be misleading: what is
        // not a set-up error is reported as a failure.
        lookup.result.outcome =
            FailureOf(recorded) == Outcome::kSetUpError ? Outcome::kSetUpError : Outcome::kFailed;
        return lookup;
    } catch (...) {
        lookup.form = FormInfo();
        lookup.result = UnexpectedResult(kMethod);
        return lookup;
    }
}

// Finds versions by file names alone, without opening the files. For the form AB, the file
// AB_1.0_vld.xml has a prefix of 3 and a suffix of 8 characters in 14, which leaves 1.0. An
// unknown kind or an unreadable folder gives an empty list.
std::vector<std::string> Engine::FormVersions(std::string_view kind) const {
    std::vector<std::string> versions;
    try {
        const FormTableRow* row = FormTable::FindByKind(Wide(kind));
        if (row == nullptr)
            return versions;
        const std::string prefix = Narrow(row->form) + "_";
        const std::string suffix = "_vld.xml";
        std::error_code error;
        // The error_code forms keep a missing folder from throwing. If reading stops halfway, the
        // loop ends and the versions found so far are kept.
        for (fs::directory_iterator it(definitions_, error), end; !error && it != end;
             it.increment(error)) {
            const auto name8 = it->path().filename().u8string();
            const std::string name(name8.begin(), name8.end());
            // The length test comes first: it demands at least one character between prefix and
            // suffix, and keeps the subtraction in the suffix comparison from wrapping around on
            // short names.
            if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            std::error_code fileError;
            if (!it->is_regular_file(fileError))
                continue;
            versions.push_back(
                name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
        }
        // Directory order is unspecified, so the list is sorted, as text and not as numbers: 10
        // comes before 9.
        std::sort(versions.begin(), versions.end());
    } catch (...) {
        versions.clear();
    }
    return versions;
}

std::vector<KindInfo> Kinds() {
    std::vector<KindInfo> kinds;
    try {
        for (const FormTableRow& row : FormTable::Rows())
            kinds.push_back({Narrow(row.kind), Narrow(row.form), row.groupingFlag == 1});
    } catch (...) {
        // Drops a partly filled list, so that the caller gets the full table or nothing.
        kinds.clear();
    }
    return kinds;
}

SplitText SplitRecords(std::string_view csv, TextEncoding encoding) {
    SplitText split;
    try {
        ErrorCollector errors;
        CsvRecordSet records(errors);
        const std::string text = RunTextOf(csv, encoding);
        const bool parsed = records.Parse(text.c_str(), nullptr);
        // Both conditions are needed: a text with exactly the maximum number of records parses and
        // is not over the limit, and a parse that fails earlier for another reason is not either.
        // The records read before a failure are still returned.
        split.over_limit = !parsed && records.RecordCount() >= kMaxRecords;
        // One mapper serves the whole loop below, which asks for the records in ascending order,
        // so the UTF-8 text is walked once however many records there are.
        std::optional<Utf8Offsets> offsets;
        if (encoding == TextEncoding::kUtf8)
            offsets.emplace(csv);
        split.records.reserve(static_cast<size_t>(records.RecordCount()));
        for (int i = 0; i < records.RecordCount(); ++i)
            split.records.push_back(RecordOf(records, i, offsets ? &*offsets : nullptr));
    } catch (...) {
        split = SplitText();
    }
    return split;
}

ShiftJisText ToShiftJis(std::string_view utf8) {
    ShiftJisText text;
    try {
        // Enough for the whole result: a character takes at most 2 bytes in code page 932, and one
        // outside ASCII takes at least 2 in UTF-8.
        text.bytes.reserve(utf8.size());
        for (size_t pos = 0; pos < utf8.size();) {
            const size_t length = Utf8::SequenceLength(utf8, pos);
            const std::optional<std::string> bytes = ShiftJisOf(utf8, pos, length);
            if (!bytes) {
                // Conversion is all or nothing: the bytes made so far are dropped, and the result
                // names the first character that has no place in the code page. refused_at is its
                // byte offset in the UTF-8 text, not a character count; an invalid sequence is
                // reported as U+FFFD.
                text.bytes.clear();
                text.ok = false;
                text.refused = CodePointOf(utf8, pos, length);
                text.refused_at = pos;
                return text;
            }
            text.bytes += *bytes;
            // The length cannot be 0 here, since ShiftJisOf gives nothing for an invalid sequence
            // and the function has then returned. The loop therefore moves forward on every turn.
            pos += length;
        }
    } catch (...) {
        text = ShiftJisText();
        text.ok = false;
        text.refused = U'\xFFFD';
    }
    return text;
}

std::optional<std::string> FromShiftJis(std::string_view bytes) {
    try {
        const std::u16string wide = CodePage932::ToWide(bytes);
        // A replacement character in the converted text is taken as the sign of bytes without a
        // meaning in the code page, and the whole text is then refused rather than returned with
        // gaps.
        if (wide.find(u'\xFFFD') != std::u16string::npos)
            return std::nullopt;
        return Narrow(wide);
    } catch (...) {
        return std::nullopt;
    }
}

std::string Message(std::string_view code) {
    try {
        const MessageNo number = ErrorTable::MessageNoOf(Wide(code));
        // An unknown code gives an empty text, the same as a failure inside the lookup, so the
        // caller cannot tell the two apart.
        return number == kNoError ? std::string() : Utf8::FromUtf16(ErrorTable::MessageOf(number));
    } catch (...) {
        return std::string();
    }
}

std::vector<MessageEntry> Messages() {
    std::vector<MessageEntry> entries;
    try {
        // Starts at 1, leaving out row 0, and stops before kRowCount: with 5 rows the numbers 1 to
        // 4 are listed.
        for (int32_t n = 1; n < ErrorTable::kRowCount; ++n)
            entries.push_back({Utf8::FromUtf16(ErrorTable::CodeOf(n)),
                               Utf8::FromUtf16(ErrorTable::MessageOf(n))});
    } catch (...) {
        entries.clear();
    }
    return entries;
}

std::string Version() {
    return TOVREL_VERSION;
}

}  // namespace tovrel
