/*
 * Turns the outcome of a run into what the tool prints: lines for people, or one JSON object
 * written in pieces. In JSON mode Begin writes everything up to an open "documents" array,
 * Document or DocumentJson adds one element at a time, and End closes the array and the object, so
 * the output parses only when all three steps ran in that order. In text mode Begin prints the
 * error lines and End the files or result lines. The stop note and the summary go to the error
 * stream in both modes. The text builders are static and share no state; only the comma flag and a
 * reused buffer live in the object.
 */
#include "ToolReport.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include <tovrel/platform/Utf8.h>
#include "RunDetails.h"
#include "TerminalText.h"

namespace tovrel::cli {

namespace {

// Any count but 1 takes the plural, 0 included: "0 errors", "1 error", "2 errors".
std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A reader that has stopped reading ends the listing.
void WriteLine(std::FILE* out, const std::string& line) {
    // The error flag of a stream stays set once a write has failed, so every later line is skipped
    // as well. A null stream is how a caller asks for no output.
    if (out == nullptr || std::ferror(out) != 0)
        return;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

// The JSON text goes to the stream in pieces of about this size.
constexpr size_t kJsonChunk = 1 << 16;

// Compact, on one line, with non-ASCII text kept as UTF-8. The replace handler matters: option
// texts are kept exactly as given and may hold invalid UTF-8, on which the library's default
// handler would throw.
std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The bytes below 0x80 that the dump writes escaped.
constexpr std::array<bool, 0x80> kEscaped = [] {
    // Indexed by the byte itself, so a caller must have ruled out bytes of 0x80 and above first.
    // 0x7F stays false, as the library leaves it unescaped too.
    std::array<bool, 0x80> escaped{};
    for (size_t c = 0; c < 0x20; ++c)
        escaped[c] = true;
    escaped['"'] = true;
    escaped['\\'] = true;
    return escaped;
}();

// Whether none of the 8 bytes at p needs a closer look: all below 0x80,
// none a control character, a quote or a backslash.
bool PlainAsciiWord(const char* p) {
    // Multiplying a byte by kOnes repeats it in all 8 positions: 0x22 becomes 0x2222222222222222.
    // The tests look at all positions alike, so the byte order of the machine does not matter.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t word = 0;
    // Copied because p can point anywhere in the text and need not be aligned for a 64-bit read.
    std::memcpy(&word, p, sizeof word);
    // Subtracting 1 from a zero byte borrows and sets its high bit, and ~v drops bytes that had
    // that bit before. A borrow can mark a neighbour too, but only when a real zero byte lies
    // below it, so the yes or no stays right.
    const auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
    const bool high = (word & kHigh) != 0;
    // The same borrow finds bytes below 0x20: 0x1F - 0x20 gives 0xFF with the high bit set, while
    // a blank, 0x20, gives 0.
    const bool control = ((word - 0x20 * kOnes) & ~word & kHigh) != 0;
    // The XOR turns each byte equal to the quote or the backslash into zero, which hasZeroByte
    // then finds.
    return !high && !control && !hasZeroByte(word ^ ('"' * kOnes)) &&
           !hasZeroByte(word ^ ('\\' * kOnes));
}

// The escape of a byte that JSON does not allow as it is; null for any other.
const char* ShortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

}  // namespace

// Copies unescaped stretches whole: i runs ahead over bytes that may stay as they are, and only a
// byte to escape, or the end, appends what lies between plain and i.
void ToolReport::AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const size_t start = out.size();
    out += '"';
    size_t plain = 0;  // start of the bytes not yet appended
    for (size_t i = 0; i < text.size();) {
        // Needs 8 bytes left, since the word test reads them all. When a word fails, the steps
        // below move on by one character and the word test is tried again from there.
        if (text.size() - i >= 8 && PlainAsciiWord(text.data() + i)) {
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80U) {
            // A valid sequence is stepped over whole and stays part of the pending stretch. Length
            // 0 means the bytes at i are not valid UTF-8.
            const size_t length = Utf8::SequenceLength(text, i);
            if (length == 0) {
                // The library's replacement of invalid sequences is its own
                // business; the documents' texts are well-formed and never
                // come here.
                out.resize(start);
                // The resize took away this string's opening quote and all that followed, but not
                // what the caller had in out before. The dump brings its own quotes.
                out += Dump(std::string(text));
                return;
            }
            i += length;
            continue;
        }
        if (!kEscaped[c]) {
            ++i;
            continue;
        }
        out.append(text.data() + plain, i - plain);
        if (const char* escape = ShortEscape(c)) {
            out += escape;
        } else {
            out += "\\u00";
            out += kHex[c >> 4U];
            out += kHex[c & 0xFU];
        }
        // Steps over the escaped byte, so that it is not appended a second time in its raw form.
        plain = ++i;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

const char* ToolReport::ArgumentName(const ToolOptions& options, long column) {
    switch (column) {
        case 1:
            return options.command == Command::kConvertData ? "CSV data" : "CSVFILE";
        case 2:
            return "--kind";
        case 3:
            return "--form-version";
        case 4:
            return "--definitions";
        case 5:
            return "--software";
        case 6:
            return "--producer";
        case 7:
            return "--output";
        default:
            return "argument";
    }
}

// The abort code is compared through kCancelledHresult, so a cancelled run is shown by name. Other
// codes print as 0x and eight upper-case digits, 10 characters that fit the buffer with their end
// mark.
std::string ToolReport::HresultName(HRESULT hr) {
    if (hr == S_OK)
        return "S_OK";
    if (hr == E_FAIL)
        return "E_FAIL";
    if (hr == E_POINTER)
        return "E_POINTER";
    if (hr == kCancelledHresult)
        return "E_ABORT";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// Same bytes as one dump of the whole object: the object's text without its
// closing brace, then the documents one by one.
void ToolReport::Begin(const RunReport& report) {
    if (options_.json) {
        BeginJson(report);
        return;
    }
    for (const ErrorEntry& e : report.errors)
        WriteLine(out_, Describe(options_, e));
}

namespace {

using Json = nlohmann::ordered_json;

// An empty text means "not given" here. Where an empty text is a value of its own, as with a cell
// in ErrorJson, this must not be used.
Json TextOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// For numbers where 0 stands for "none", such as a line or a record.
Json NumberOrNull(long n) {
    return n == 0 ? Json(nullptr) : Json(n);
}

// These words are values of the JSON output that programs compare, so they stay the same in every
// language. The empty text after the switch is for a value outside the enum.
const char* StatusName(RunStatus status) {
    switch (status) {
        case RunStatus::kOk:
            return "ok";
        case RunStatus::kErrors:
            return "errors";
        case RunStatus::kSetupError:
            return "setup-error";
        case RunStatus::kCancelled:
            return "cancelled";
    }
    return "";
}

const char* StopName(StopReason reason) {
    switch (reason) {
        case StopReason::kNone:
            return "";
        case StopReason::kArguments:
            return "argument";
        case StopReason::kFile:
            return "file";
        case StopReason::kCancelled:
            return "cancelled";
        case StopReason::kCapped:
            return "truncated";
        case StopReason::kSetUp:
            return "setup";
    }
    return "";
}

Json StopJson(const ToolOptions& options, const RunReport& report) {
    const RunStop& stop = report.stop;
    if (stop.reason == StopReason::kNone)
        return nullptr;
    // The library makes a braced list an object when each element is a pair that starts with a
    // string. "reason" is a fixed word for programs; "message" is in the language of the run.
    return {{"reason", StopName(stop.reason)},
            {"code", TextOrNull(stop.code)},
            {"record", NumberOrNull(stop.record)},
            {"option", TextOrNull(stop.option)},
            {"firstUnchecked", NumberOrNull(stop.firstUnchecked)},
            {"lastUnchecked", NumberOrNull(stop.lastUnchecked)},
            {"lastListed", NumberOrNull(stop.lastListed)},
            {"message", RunDetails::StopText(options.language, report)}};
}

Json ErrorJson(const ErrorEntry& e) {
    // The keys of the first schema first, as they were.
    return {{"row", e.row},
            {"column", e.column},
            {"code", e.code},
            {"message", e.message},
            {"scope", ErrorEntry::ScopeName(e.Scope())},
            {"line", NumberOrNull(e.line)},
            {"columnName", TextOrNull(e.columnName)},
            {"value", e.value ? Json(*e.value) : Json(nullptr)},
            {"option", TextOrNull(e.option)},
            {"hint", TextOrNull(e.hint)}};
}

// The document key: the result line's first field, without its quotes.
std::string KeyOf(const std::string& resultLine) {
    // A doubled quote inside the field stands for one quote, and a single one ends it: "A""1",x
    // gives A"1. A line that is empty or does not start with a quote has no key; a field never
    // closed gives all the rest.
    if (resultLine.empty() || resultLine[0] != '"')
        return "";
    std::string key;
    for (size_t i = 1; i < resultLine.size(); ++i) {
        if (resultLine[i] != '"') {
            key += resultLine[i];
        } else if (i + 1 < resultLine.size() && resultLine[i + 1] == '"') {
            key += '"';
            ++i;
        } else {
            break;
        }
    }
    return key;
}

}  // namespace

// The errors are dumped one by one into the text of the object: 100 000 of
// them never stand as one tree of JSON values.
void ToolReport::BeginJson(const RunReport& report) {
    // The keys that follow "errors" in the output. They are kept apart so that the error list can
    // be written between the two halves without being held as JSON values. "filesLeft" names files
    // only for a failed run and is an empty array otherwise.
    const Json rest = {
        {"schema", kJsonSchema},
        {"tool", "tovrel"},
        {"version", TOVREL_VERSION},
        {"status", StatusName(report.Status())},
        {"file", options_.csvFile},
        {"kind", options_.kind},
        {"formVersion", options_.formVersion},
        {"records", report.records},
        {"checked", report.checked},
        {"errorCount", report.errors.size()},
        {"truncated", report.truncated},
        {"errorsFound", report.FoundErrors() ? Json(*report.FoundErrors()) : Json(nullptr)},
        {"stop", StopJson(options_, report)},
        {"filesLeft", FAILED(report.hresult) ? report.writtenFiles : std::vector<std::string>()}};
    std::string text =
        Dump({{"hresult", HresultName(report.hresult)}, {"error", Utf8::FromUtf16(report.error)}});
    text.back() = ',';  // the closing brace
    text += "\"errors\":[";
    for (size_t i = 0; i < report.errors.size(); ++i) {
        if (i > 0)
            text += ',';
        text += Dump(ErrorJson(report.errors[i]));
        // Written out as soon as it reaches 65536 bytes, so the text in memory stays near that
        // size however many errors there are. The comma depends on i and not on the text being
        // empty, so it is right after a flush too.
        if (text.size() >= kJsonChunk) {
            std::fwrite(text.data(), 1, text.size(), out_);
            text.clear();
        }
    }
    text += "],";
    const std::string tail = Dump(rest);
    // From index 1, two characters fewer than the whole: {"a":1} has 7 characters and gives the 5
    // of "a":1. The array opened next is left open for the documents.
    text.append(tail, 1, tail.size() - 2);  // without its braces
    text += ",\"documents\":[";
    std::fwrite(text.data(), 1, text.size(), out_);
}

void ToolReport::Document(const std::string& csv, const std::string& xml, const std::string& file) {
    if (!options_.json)
        return;
    // Clearing normally keeps the memory, so later documents seldom need a new allocation.
    documentText_.clear();
    AppendDocumentJson(documentText_, csv, xml, file);
    DocumentJson(documentText_);
}

void ToolReport::DocumentJson(const std::string& json) {
    if (!options_.json)
        return;
    // The comma goes in front of every document but the first, so End can close the array without
    // knowing which one was the last.
    if (!firstDocument_)
        std::fputc(',', out_);
    firstDocument_ = false;
    std::fwrite(json.data(), 1, json.size(), out_);
}

void ToolReport::AppendDocumentJson(std::string& out, const std::string& csv,
                                    const std::string& xml, const std::string& file) {
    // Built straight into the text: building the object would copy both
    // texts and run the library's escaping over every byte of the document.
    out += "{\"csv\":";
    AppendJsonString(out, csv);
    out += ",\"xml\":";
    AppendJsonString(out, xml);
    out += ",\"key\":";
    AppendJsonString(out, KeyOf(csv));
    out += ",\"file\":";
    if (file.empty())
        out += "null";
    else
        AppendJsonString(out, file);
    out += '}';
}

// The error stream is written and flushed before the closing lines of standard output. JSON mode
// must always reach this call, even with no documents, or the object stays unclosed.
void ToolReport::End(const RunReport& report) {
    const std::string stop = RunDetails::StopText(options_.language, report);
    if (!stop.empty())  // said even when quiet: it tells what the listing does not show
        WriteLine(err_, "tovrel: " + TerminalText::Shown(Labelled(options_, stop)));
    if (!options_.quiet)
        WriteLine(err_, TerminalText::Shown(Summary(options_, report)));
    if (err_ != nullptr)
        std::fflush(err_);
    if (options_.json) {
        WriteLine(out_, "]}");
        std::fflush(out_);
        return;
    }
    // Written files take the place of the result lines. After a failed run these are the files
    // that could not be undone.
    if (!report.writtenFiles.empty()) {
        for (const std::string& file : report.writtenFiles)
            WriteLine(out_, file);
    } else {
        for (const ToolDocument& d : report.documents)
            WriteLine(out_, d.csv);
    }
    std::fflush(out_);
}

std::string ToolReport::Describe(const ToolOptions& options, const ErrorEntry& e) {
    // Such an entry has no position to show, so its text is printed without the leading numbers.
    if (e.row == 0 && e.column == 0 && e.code == e.text)
        return TerminalText::Shown(e.text);  // not in the usual form
    std::string line = std::to_string(e.row) + " " + std::to_string(e.column) + " " + e.code;
    if (!e.message.empty())
        line += " " + e.message;
    const Language lang = options.language;
    if (e.row == kArgumentRow)
        line += Say(lang, "（", " (") + std::string(ArgumentName(options, e.column)) +
                Say(lang, "）", ")");
    // The column name and the line share one pair of brackets; the separator is added only when
    // both are there.
    std::string where = e.columnName;
    if (e.line > 0)
        where += (where.empty() ? "" : Say(lang, "、", ", ")) +
                 (lang == Language::kJapanese ? std::to_string(e.line) + "行目"
                                              : "line " + std::to_string(e.line));
    if (!where.empty())
        line += Say(lang, "（", " (") + where + Say(lang, "）", ")");
    if (!e.hint.empty())
        line += Say(lang, " ヒント: ", " Hint: ") + e.hint;
    // The cells and names quoted come from the file and the definitions.
    return TerminalText::Shown(Labelled(options, line));
}

// "エラー 3 件"; for a cut list the count found, or that there were at
// least as many as it lists.
std::string ToolReport::ErrorCount(Language lang, const RunReport& report) {
    const bool ja = lang == Language::kJapanese;
    // With 100 errors listed of a cut list, English gives "250 errors (100 listed)" when 250 were
    // found, and "at least 100 errors" when the number found is not known.
    const unsigned long listed = report.ListedErrors();
    const std::optional<unsigned long> found = report.FoundErrors();
    if (!report.truncated)
        return ja ? "エラー " + std::to_string(listed) + " 件" : Plural(listed, "error", "errors");
    if (!found)
        return ja ? "エラー " + std::to_string(listed) + " 件以上（一覧は打ち切り）"
                  : "at least " + std::to_string(listed) + " errors (the list was cut)";
    return ja ? "エラー " + std::to_string(*found) + " 件（一覧は " + std::to_string(listed) +
                    " 件まで）"
              : Plural(*found, "error", "errors") + " (" + std::to_string(listed) + " listed)";
}

std::string ToolReport::Labelled(const ToolOptions& options, const std::string& text) {
    return options.fileLabel.empty() ? text : options.fileLabel + ": " + text;
}

// The first case that fits decides, so the order counts: the special outcomes come before the
// general failure, and the lines after that one speak of success only.
std::string ToolReport::Summary(const ToolOptions& options, const RunReport& report) {
    const Language lang = options.language;
    const bool ja = lang == Language::kJapanese;
    const std::string name = std::string(options.CommandName()) +
                             (options.fileLabel.empty() ? "" : " " + options.fileLabel) + ": ";
    const auto count = [ja](size_t n, const char* jaUnit, const char* one, const char* many) {
        return ja ? std::string(jaUnit) + " " + std::to_string(n) + " 件" : Plural(n, one, many);
    };
    if (!report.started)
        return name +
               Say(lang, "処理を開始できませんでした (", "the operation could not be started (") +
               HresultName(report.hresult) + ")";
    // Must come before the FAILED test: a cancelled run carries an abort code and would otherwise
    // be summed up as failed or by its errors.
    if (report.cancelled)
        return name + Say(lang, "取り消しました", "cancelled");
    if (report.HoldsNoRecords()) {
        std::string text = name + Say(lang, "レコードなし", "no records");
        if (options.command != Command::kCheck)
            text += Say(lang, "、文書なし", ", no documents");
        return text;
    }
    // Before the general failure, so that these entries are counted as argument errors and not as
    // errors in the data.
    if (report.Status() == RunStatus::kSetupError)
        return name +
               (ja ? "実行できませんでした（引数の誤り " + std::to_string(report.errors.size()) +
                         " 件）"
                   : "not run (" +
                         Plural(report.errors.size(), "argument error", "argument errors") + ")");
    // With no entries to count there is only "failed" to say; otherwise the error count takes its
    // place.
    if (FAILED(report.hresult)) {
        std::string text =
            name + (report.errors.empty() ? std::string(Say(lang, "失敗しました", "failed"))
                                          : ErrorCount(lang, report));
        if (options.command != Command::kCheck)
            text += Say(lang, "、文書なし", ", no documents");
        // The files listed on standard output could not be undone.
        if (!report.writtenFiles.empty())
            text += ja ? "、元に戻せなかったファイル " +
                             std::to_string(report.writtenFiles.size()) + " 件（" +
                             report.outputFolder + "）"
                       : ", " + Plural(report.writtenFiles.size(), "file", "files") + " left in " +
                             report.outputFolder + " that could not be undone";
        return text;
    }
    if (options.command == Command::kCheck) {
        std::string text = name + Say(lang, "エラーなし", "no errors");
        if (report.records > 0)
            text += ja ? "（" + std::to_string(report.records) + " レコード）"
                       : " in " + Plural(report.records, "record", "records");
        return text;
    }
    // For example "convert: 3 documents written to out". The folder is set only by a conversion
    // that writes files, so a data conversion ends in "in memory".
    std::string text = name + count(report.documents.size(), "文書", "document", "documents");
    if (!report.outputFolder.empty() && report.writtenFiles.empty())
        text += ja ? "、" + report.outputFolder + " に書き出したファイルなし"
                   : ", nothing written to " + report.outputFolder;
    else if (!report.outputFolder.empty())
        text += Say(lang, "、書き出し先 ", " written to ") + report.outputFolder;
    else
        text += Say(lang, "（メモリ内）", " in memory");
    return text;
}

}  // namespace tovrel::cli
