#include <tovrel/tovrel.h>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/SafeArray.h>
#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/Variant.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/RecordedError.h"
#include "common/RunContext.h"
#include "common/Text.h"
#include "csv/CsvSource.h"
#include "definition/ColumnLabels.h"
#include "definition/FormTable.h"
#include "output/ResultLine.h"
#include "pipeline/RunOperation.h"
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

namespace fs = std::filesystem;

// The argument numbers of the interface, as errors at row 99999 name them,
// and the option each stands for.
constexpr const char* kArgumentNames[] = {
    "",               // no argument 0
    "csv",            // 1: the CSV file
    "kind",           // 2
    "form_version",   // 3
    "definitions",    // 4: the definitions folder
    "software_name",  // 5
    "producer_name",  // 6
    "output_folder",  // 7
};

// The length of "rrrrr-ccc-" before an entry's code.
constexpr size_t kEntryPrefixLength = 10;

std::u16string Wide(std::string_view utf8) {
    return Utf8::ToUtf16(utf8);
}

std::u16string WidePath(const fs::path& path) {
    const auto text = path.u8string();
    return Utf8::ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

fs::path PathOf(std::u16string_view text) {
    const std::string utf8 = Utf8::FromUtf16(text);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::u16string WideText(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::kShiftJis ? CodePage932::ToWide(std::string(text))
                                               : Utf8::ToUtf16(text);
}

// The run's view of the caller: its cancel token and progress function.
class EngineRun : public RunContext {
public:
    explicit EngineRun(const RunOptions& options) : options_(options) {}

    bool IsCancelled() const override {
        return !ended_.load() && options_.cancel.CancelRequested();
    }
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
    const RunOptions& options_;
    // Set once the run's outcome is settled: a later request does not count.
    mutable std::atomic<bool> ended_{false};
};

// A text as the interface takes it; false when there is no memory.
bool FillText(VARIANT& target, const std::u16string& text) {
    target.bstrVal = BstrFromText(text);
    if (target.bstrVal == nullptr)
        return false;
    target.vt = VT_BSTR;
    return true;
}

// Lines as the interface takes them: an array of strings.
bool FillLines(VARIANT& target, const std::vector<std::string>& lines, TextEncoding encoding) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
    if (array == nullptr)
        return false;
    target.parray = array;
    target.vt = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return false;
    BSTR* elements = static_cast<BSTR*>(data);
    bool filled = true;
    for (size_t i = 0; i < lines.size() && filled; ++i) {
        elements[i] = BstrFromText(WideText(lines[i], encoding));
        filled = elements[i] != nullptr;
    }
    SafeArrayUnaccessData(array);
    return filled;
}

// The size of lines as the run measures them: each with its CR LF.
uint64_t ShiftJisLinesSize(const std::vector<std::string>& lines) {
    uint64_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    return size;
}

ErrorScope ScopeOf(int32_t row, int32_t column) {
    if (row == RecordedError::kArgumentRow)
        return ErrorScope::kArgument;
    if (row == 0)
        return ErrorScope::kFile;
    return column == 0 ? ErrorScope::kRecord : ErrorScope::kCell;
}

// The validation definition a run of the kind and version reads.
std::u16string ValidationPath(const fs::path& definitions, const RunOptions& options) {
    const FormTableRow* form = FormTable::FindByKind(TrimText(Wide(options.kind)));
    if (form == nullptr)
        return std::u16string();
    const std::u16string version = TrimText(Wide(options.form_version));
    return FileSystem::Join(TrimText(WidePath(definitions)),
                            std::u16string(form->form) + u"_" + version + u"_vld.xml");
}

// One entry "rrrrr-ccc-HCDnnnnE" of the detail error text.
std::optional<Error> ParseEntry(std::u16string_view entry) {
    if (entry.size() <= kEntryPrefixLength || entry[5] != u'-' || entry[9] != u'-')
        return std::nullopt;
    auto number = [&](size_t from, size_t count) {
        int32_t value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (entry[i] < u'0' || entry[i] > u'9')
                return -1;
            value = value * 10 + (entry[i] - u'0');
        }
        return value;
    };
    Error error;
    error.row = number(0, 5);
    error.column = number(6, 3);
    if (error.row < 0 || error.column < 0)
        return std::nullopt;
    const std::u16string_view code = entry.substr(kEntryPrefixLength);
    error.code = Utf8::FromUtf16(code);
    error.message = Utf8::FromUtf16(ErrorTable::MessageOf(ErrorTable::MessageNoOf(code)));
    error.scope = ScopeOf(error.row, error.column);
    error.entry = Utf8::FromUtf16(entry);
    return error;
}

void AddErrors(Result& result, const std::u16string& detail, const fs::path& definitions,
               const RunOptions& options) {
    result.detail_text = Utf8::FromUtf16(detail);
    std::optional<std::map<int32_t, std::string>> labels;
    size_t start = 0;
    while (start < detail.size()) {
        size_t end = detail.find(u',', start);
        if (end == std::u16string::npos)
            end = detail.size();
        std::optional<Error> error =
            ParseEntry(std::u16string_view(detail).substr(start, end - start));
        start = end + 1;
        if (!error)
            continue;
        if (error->scope == ErrorScope::kArgument) {
            if (error->column > 0 &&
                error->column < static_cast<int32_t>(std::size(kArgumentNames)))
                error->column_name = kArgumentNames[error->column];
        } else if (error->scope == ErrorScope::kCell) {
            if (!labels)  // read once, and only when a cell needs it
                labels = ColumnLabels::Read(ValidationPath(definitions, options));
            const auto found = labels->find(error->column);
            if (found != labels->end())
                error->column_name = found->second;
        }
        result.errors.push_back(std::move(*error));
    }
    result.truncated = result.errors.size() >= ErrorCollector::kMaxDetailEntries &&
                       result.errors.back().code == "HCD6021E";
}

// The result line's fields, unquoted: each field is in double quotes, with
// inner double quotes doubled.
std::vector<std::string> FieldsOf(std::u16string_view line) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] != u'"')
            break;
        std::u16string field;
        ++i;
        while (i < line.size()) {
            if (line[i] == u'"') {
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
    std::map<std::u16string, fs::path> writtenByName;
    for (const std::u16string& file : store.writtenFiles) {
        writtenByName.emplace(FileNamePart(file), PathOf(file));
        result.written_files.push_back(PathOf(file));
    }
    result.documents.reserve(store.keys.size());
    for (const DocumentKey& key : store.keys) {
        auto node = store.documents.extract(key);
        if (node.empty())
            continue;
        StoredDocument& stored = node.mapped();
        Document document;
        document.fields = FieldsOf(stored.resultLine);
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
    store.ClearDocuments();
}

Outcome OutcomeOf(const RunOperation::Outcome& run, const Result& result) {
    if (run.end == RunOperation::End::kCancelled)
        return Outcome::kCancelled;
    if (run.end == RunOperation::End::kSucceeded)
        return Outcome::kSucceeded;
    bool failed = false;
    for (const Error& e : result.errors) {
        if (e.scope == ErrorScope::kArgument)
            return Outcome::kSetUpError;
        failed = failed || e.code == "HCD6000E" || e.code == "HCD6028E";
    }
    return failed ? Outcome::kFailed : Outcome::kFoundErrors;
}

// The result of a call that could not run at all.
Result UnexpectedResult(const char* method) {
    Result result;
    try {
        result.outcome = Outcome::kFailed;
        TOVREL_LOG(method, logmsg::kUnexpected);
        Error error;
        error.code = "HCD6000E";
        error.message = Utf8::FromUtf16(ErrorTable::MessageOf(HCD6000E));
        error.scope = ErrorScope::kFile;
        error.entry = "00000-000-HCD6000E";
        result.detail_text = error.entry;
        result.errors.push_back(std::move(error));
    } catch (...) {
    }
    return result;
}

Result RunAndCollect(RunOperation::Kind kind, RunOperation::Arguments& arguments,
                     const RunOptions& options, const fs::path& definitions, const char* method) {
    try {
        DebugLog::Init();
        const EngineRun context(options);
        RunOperation::Outcome run = RunOperation::Run(kind, arguments, context, method, {});
        Result result;
        AddErrors(result, run.detail, definitions, options);
        AddDocuments(result, run.documents);
        result.records_read = run.recordsRead;
        result.records_checked = run.recordsChecked;
        result.outcome = OutcomeOf(run, result);
        return result;
    } catch (...) {
        return UnexpectedResult(method);
    }
}

RunOperation::Arguments ArgumentsOf(const RunOptions& options, const fs::path& definitions) {
    RunOperation::Arguments a;
    a.deductionType = Wide(options.kind);
    a.version = Wide(options.form_version);
    a.propertyFolderPath = WidePath(definitions);
    a.softwareName = Wide(options.software_name);
    a.producerName = Wide(options.producer_name);
    return a;
}

// A conversion of text held in memory: fill makes the text the interface
// takes, unless it is over the limit.
Result ConvertInMemory(const fs::path& definitions, const std::function<bool(VARIANT&)>& fill,
                       bool overLimit, const RunOptions& options, const char* method) {
    try {
        VariantHolder data;
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions);
        arguments.csvDataOverLimit = overLimit;
        if (!overLimit && !fill(*data.get()))
            return UnexpectedResult(method);
        arguments.csvData = &*data.get();
        return RunAndCollect(RunOperation::Kind::kConvertData, arguments, options, definitions,
                             method);
    } catch (...) {
        return UnexpectedResult(method);
    }
}

}  // namespace

Engine::Engine(EngineOptions options)
    : definitions_(options.definitions ? std::move(*options.definitions)
                                       : fs::path(TOVREL_INSTALLED_DEFINITIONS)) {}

Result Engine::Check(const fs::path& csv, const RunOptions& options) const {
    constexpr const char* kMethod = "Engine::Check";
    try {
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions_);
        arguments.csvFilePath = WidePath(csv);
        return RunAndCollect(RunOperation::Kind::kCheck, arguments, options, definitions_, kMethod);
    } catch (...) {
        return UnexpectedResult(kMethod);
    }
}

Result Engine::ConvertFile(const fs::path& csv, const RunOptions& options,
                           const fs::path& outputFolder) const {
    constexpr const char* kMethod = "Engine::ConvertFile";
    try {
        RunOperation::Arguments arguments = ArgumentsOf(options, definitions_);
        arguments.csvFilePath = WidePath(csv);
        arguments.outputFolderPath = WidePath(outputFolder);
        return RunAndCollect(RunOperation::Kind::kConvertFile, arguments, options, definitions_,
                             kMethod);
    } catch (...) {
        return UnexpectedResult(kMethod);
    }
}

Result Engine::ConvertData(std::string_view csv, const RunOptions& options,
                           TextEncoding encoding) const {
    // Bytes over the limit are refused as a file of that size is, and are
    // not converted only to be refused.
    const bool overLimit =
        encoding == TextEncoding::kShiftJis && csv.size() > CsvSource::kMaxFileSize;
    return ConvertInMemory(
        definitions_, [&](VARIANT& data) { return FillText(data, WideText(csv, encoding)); },
        overLimit, options, "Engine::ConvertData");
}

Result Engine::ConvertLines(const std::vector<std::string>& lines, const RunOptions& options,
                            TextEncoding encoding) const {
    const bool overLimit =
        encoding == TextEncoding::kShiftJis && ShiftJisLinesSize(lines) > CsvSource::kMaxFileSize;
    return ConvertInMemory(
        definitions_, [&](VARIANT& data) { return FillLines(data, lines, encoding); }, overLimit,
        options, "Engine::ConvertLines");
}

std::string Message(std::string_view code) {
    try {
        const MessageNo number = ErrorTable::MessageNoOf(Wide(code));
        return number == kNoError ? std::string() : Utf8::FromUtf16(ErrorTable::MessageOf(number));
    } catch (...) {
        return std::string();
    }
}

std::vector<MessageEntry> Messages() {
    std::vector<MessageEntry> entries;
    try {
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
