#include "ToolReport.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include <tovrel/platform/Utf8.h>

namespace tovrel::cli {

namespace {

constexpr long kArgumentRow = 99999;

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A reader that has stopped reading ends the listing.
void WriteLine(std::FILE* out, const std::string& line) {
    if (std::ferror(out) != 0)
        return;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

std::string Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The bytes below 0x80 that the dump writes escaped.
constexpr std::array<bool, 0x80> kEscaped = [] {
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
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    const auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
    const bool high = (word & kHigh) != 0;
    const bool control = ((word - 0x20 * kOnes) & ~word & kHigh) != 0;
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

void ToolReport::AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const size_t start = out.size();
    out += '"';
    size_t plain = 0;  // start of the bytes not yet appended
    for (size_t i = 0; i < text.size();) {
        if (text.size() - i >= 8 && PlainAsciiWord(text.data() + i)) {
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80U) {
            const size_t length = Utf8::SequenceLength(text, i);
            if (length == 0) {
                // The library's replacement of invalid sequences is its own
                // business; the documents' texts are well-formed and never
                // come here.
                out.resize(start);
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

std::string ToolReport::HresultName(HRESULT hr) {
    if (hr == S_OK)
        return "S_OK";
    if (hr == E_FAIL)
        return "E_FAIL";
    if (hr == E_POINTER)
        return "E_POINTER";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// Same bytes as one dump of the whole object: the object's text without its
// closing brace, then the documents one by one.
void ToolReport::Begin(const RunReport& report) {
    if (!options_.json) {
        for (const ErrorEntry& e : report.errors)
            WriteLine(out_, Describe(options_, e));
        return;
    }
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const ErrorEntry& e : report.errors)
        errors.push_back(
            {{"row", e.row}, {"column", e.column}, {"code", e.code}, {"message", e.message}});
    const nlohmann::ordered_json head = {{"hresult", HresultName(report.hresult)},
                                         {"error", Utf8::FromUtf16(report.error)},
                                         {"errors", std::move(errors)}};
    std::string text = Dump(head);
    text.pop_back();  // the closing brace
    text += ",\"documents\":[";
    std::fwrite(text.data(), 1, text.size(), out_);
}

void ToolReport::Document(const std::string& csv, const std::string& xml) {
    if (!options_.json)
        return;
    if (!firstDocument_)
        std::fputc(',', out_);
    firstDocument_ = false;
    // The bytes of one dump of {"csv": csv, "xml": xml}, without building
    // the object (a copy of both texts) and running the library's escaping
    // over every byte of the document.
    documentText_.assign("{\"csv\":");
    AppendJsonString(documentText_, csv);
    documentText_ += ",\"xml\":";
    AppendJsonString(documentText_, xml);
    documentText_ += '}';
    std::fwrite(documentText_.data(), 1, documentText_.size(), out_);
}

void ToolReport::End(const RunReport& report) {
    if (options_.json) {
        WriteLine(out_, "]}");
        std::fflush(out_);
        return;
    }
    if (!report.writtenFiles.empty()) {
        for (const std::string& file : report.writtenFiles)
            WriteLine(out_, file);
    } else {
        for (const ToolDocument& d : report.documents)
            WriteLine(out_, d.csv);
    }
    WriteLine(out_, Summary(options_, report));
    std::fflush(out_);
}

std::string ToolReport::Describe(const ToolOptions& options, const ErrorEntry& e) {
    if (e.row == 0 && e.column == 0 && e.code == e.text)
        return e.text;  // not in the usual form
    std::string line = std::to_string(e.row) + " " + std::to_string(e.column) + " " + e.code;
    if (!e.message.empty())
        line += " " + e.message;
    if (e.row == kArgumentRow)
        line += std::string(" (") + ArgumentName(options, e.column) + ")";
    return line;
}

std::string ToolReport::Summary(const ToolOptions& options, const RunReport& report) {
    const std::string name = std::string(options.CommandName()) + ": ";
    if (!report.started)
        return name + "the operation could not be started (" + HresultName(report.hresult) + ")";
    if (report.cancelled)
        return name + "cancelled";
    if (FAILED(report.hresult)) {
        std::string text =
            name + (report.errors.empty() ? std::string("failed")
                                          : Plural(report.errors.size(), "error", "errors"));
        if (options.command != Command::kCheck)
            text += ", no documents";
        return text;
    }
    if (options.command == Command::kCheck) {
        std::string text = name + "no errors";
        if (report.records > 0)
            text += " in " + Plural(report.records, "record", "records");
        return text;
    }
    std::string text = name + Plural(report.documents.size(), "document", "documents");
    if (!report.outputFolder.empty())
        text += " written to " + report.outputFolder;
    else
        text += " in memory";
    return text;
}

}  // namespace tovrel::cli
