#include "AppEngine.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "DefinitionColumns.h"
#include "DefinitionFolder.h"
#include "RunDetails.h"

namespace tovrel::cli {

namespace {

constexpr int32_t kMaxRecords = 10000;

// iconv from one encoding to another; nothing when a byte sequence is not
// of the source encoding or cannot be held by the target. at: where the
// failing input starts.
std::optional<std::string> Recode(const char* to, const char* from, std::string_view in,
                                  size_t* at = nullptr) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) {
        if (at != nullptr)
            *at = in.size() - inLeft;
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

// The code point starting at the byte offset of a UTF-8 text.
char32_t CodePointAt(std::string_view utf8, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(at);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t i = at + 1; extra > 0 && i < utf8.size(); ++i, --extra)
        code = (code << 6) | (byte(i) & 0x3F);
    return code;
}

std::string CellText(std::string_view raw, TextEncoding encoding) {
    if (encoding == TextEncoding::kUtf8)
        return std::string(raw);
    return Recode("UTF-8", "CP932", raw).value_or(std::string(raw));
}

}  // namespace

AppEngine::AppEngine(std::filesystem::path definitions)
    : definitions_(std::move(definitions)), engine_(EngineOptions{definitions_}) {}

AppCheck AppEngine::Check(std::string_view shiftJis, const RunOptions& options) const {
    RunOptions run = options;
    run.software_name = "tovrel app";
    const Result result = engine_.ConvertData(shiftJis, run, TextEncoding::kShiftJis);
    const AppSplit split = Split(shiftJis, TextEncoding::kShiftJis);
    AppCheck check;
    check.outcome = result.outcome;
    check.truncated = result.truncated;
    check.recordsRead = result.records_read;
    check.recordsChecked = result.records_checked;
    check.errorsFound = static_cast<int64_t>(result.errors.size());
    for (const Error& e : result.errors) {
        AppError error{e.row, e.column, 0, e.code, e.message, e.column_name, e.scope, {}};
        if (e.row >= 1 && static_cast<size_t>(e.row) <= split.records.size() &&
            e.scope != tovrel::ErrorScope::kArgument) {
            const AppRecord& record = split.records[static_cast<size_t>(e.row - 1)];
            error.line = record.line;
            if (e.column >= 1 && static_cast<size_t>(e.column) <= record.cells.size())
                error.value = record.cells[static_cast<size_t>(e.column - 1)];
        }
        check.errors.push_back(std::move(error));
    }
    return check;
}

Result AppEngine::Convert(const std::filesystem::path& csv, const RunOptions& options,
                          const std::filesystem::path& folder) const {
    return engine_.ConvertFile(csv, options, folder);
}

std::vector<AppColumn> AppEngine::Columns(const RunOptions& options) const {
    const DefinitionColumns columns =
        DefinitionColumns::Read(definitions_.string(), options.kind, options.form_version);
    ToolOptions tool;
    tool.definitions = definitions_.string();
    tool.kind = options.kind;
    tool.formVersion = options.form_version;
    std::vector<AppColumn> named;
    for (const auto& [number, name] : RunDetails::ColumnNames(tool, columns))
        named.push_back({static_cast<int32_t>(number), name});
    return named;
}

std::vector<std::string> AppEngine::Versions(const std::string& kind) const {
    return DefinitionFolder::VersionsOf(definitions_.string(), kind);
}

// Records end at CR LF, LF or CR outside quotes; a quote opens a quoted
// value only as the value's first byte, two quotes inside stand for one;
// lines of one value (blank lines among them) are no records.
AppSplit AppEngine::Split(std::string_view text, TextEncoding encoding) {
    AppSplit split;
    const size_t end = std::min(text.size(), text.find('\0'));
    size_t i = 0;
    int32_t line = 1;
    while (i < end) {
        const size_t start = i;
        const int32_t startLine = line;
        std::vector<std::string> cells;
        std::string value;
        bool quoted = false;
        bool valueStart = true;
        while (i < end) {
            const char c = text[i];
            if (quoted) {
                if (c == '"' && i + 1 < end && text[i + 1] == '"') {
                    value += '"';
                    i += 2;
                    continue;
                }
                if (c == '"')
                    quoted = false;
                else
                    value += c;
                if (c == '\n' || (c == '\r' && (i + 1 >= end || text[i + 1] != '\n')))
                    ++line;
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n')
                break;
            if (c == '"' && valueStart) {
                quoted = true;
            } else if (c == ',') {
                cells.push_back(CellText(value, encoding));
                value.clear();
                valueStart = true;
                ++i;
                continue;
            } else {
                value += c;
            }
            valueStart = false;
            ++i;
        }
        cells.push_back(CellText(value, encoding));
        const size_t recordEnd = i;
        if (i < end && text[i] == '\r')
            ++i;
        if (i < end && text[i] == '\n')
            ++i;
        ++line;
        if (cells.size() < 2)
            continue;
        if (static_cast<int32_t>(split.records.size()) >= kMaxRecords) {
            split.overLimit = true;
            break;
        }
        split.records.push_back({static_cast<int32_t>(split.records.size() + 1), startLine, start,
                                 recordEnd - start, std::move(cells)});
    }
    return split;
}

AppShiftJis AppEngine::ToShiftJis(std::string_view utf8) {
    AppShiftJis out;
    size_t at = 0;
    if (std::optional<std::string> bytes = Recode("CP932", "UTF-8", utf8, &at)) {
        out.bytes = std::move(*bytes);
        out.ok = true;
        return out;
    }
    out.refusedAt = at;
    out.refused = at < utf8.size() ? CodePointAt(utf8, at) : 0;
    return out;
}

std::optional<std::string> AppEngine::FromShiftJis(std::string_view bytes) {
    return Recode("UTF-8", "CP932", bytes);
}

std::optional<std::string> AppEngine::WriteAtomically(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      bool replaceExisting) {
    std::error_code ec;
    if (!replaceExisting && std::filesystem::exists(target, ec))
        return "the file exists";
    std::filesystem::path temporary = target;
    temporary += ".tovrel-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return "the file could not be written";
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return ec.message();
    }
    return std::nullopt;
}

}  // namespace tovrel::cli
