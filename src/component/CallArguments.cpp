#include "component/CallArguments.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/ErrorTable.h"
#include "common/RecordedError.h"
#include "csv/CsvSource.h"

namespace tovrel::CallArguments {

namespace {

namespace fs = std::filesystem;

// The option each argument stands for.
constexpr const char* kNames[] = {
    "",               // no argument 0
    "csv",            // 1: the CSV file
    "kind",           // 2
    "form_version",   // 3
    "definitions",    // 4: the definitions folder
    "software_name",  // 5
    "producer_name",  // 6
    "output_folder",  // 7
};

// The code the run's checks give an argument value they cannot accept: a
// file or folder that is not there, a kind or version not known, a name
// with a character outside the allowed set.
MessageNo RefusalOf(Argument argument) {
    switch (argument) {
        case Argument::kCsv:
            return HCD6013E;
        case Argument::kKind:
            return HCD6026E;
        case Argument::kFormVersion:
            return HCD6022E;
        case Argument::kDefinitions:
            return HCD6020E;
        case Argument::kSoftwareName:
        case Argument::kProducerName:
            return HCD6017E;
        case Argument::kOutputFolder:
            return HCD6016E;
    }
    return HCD6000E;
}

std::string EntryOf(int32_t row, int32_t column, const std::string& code) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%05d-%03d-", static_cast<int>(row),
                  static_cast<int>(column));
    return prefix + code;
}

// The whole result of a call refused with one error.
Result LoneError(Outcome outcome, MessageNo number, int32_t row, int32_t column, ErrorScope scope) {
    Result result;
    result.outcome = outcome;
    Error error;
    error.row = row;
    error.column = column;
    error.code = Utf8::FromUtf16(ErrorTable::CodeOf(number));
    error.message = Utf8::FromUtf16(ErrorTable::MessageOf(number));
    error.scope = scope;
    if (scope == ErrorScope::kArgument)
        error.column_name = NameOf(column);
    error.entry = EntryOf(row, column, error.code);
    result.detail_text = error.entry;
    result.errors_found = 1;
    result.errors.push_back(std::move(error));
    return result;
}

Result RefusedText(MessageNo number) {
    return LoneError(Outcome::kFoundErrors, number, 0, 0, ErrorScope::kFile);
}

bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

bool PathHasNul(const fs::path& path) {
    const fs::path::string_type& native = path.native();
    return native.find(fs::path::value_type{}) != fs::path::string_type::npos;
}

// The UTF-8 text up to at most `size` bytes, ended at a character's start.
size_t ChunkEnd(std::string_view utf8, size_t from, size_t size) {
    size_t end = from + size;
    if (end >= utf8.size())
        return utf8.size();
    while (end > from && (static_cast<unsigned char>(utf8[end]) & 0xC0u) == 0x80u)
        --end;
    return end == from ? from + size : end;
}

// Appends the code page 932 text of one UTF-8 piece; false when the piece
// is not valid UTF-8 or holds a character the code page cannot hold (which
// the conversion would write as '?' or as another character).
bool AppendShiftJis(std::string_view utf8, std::string& out) {
    if (!Utf8::IsValid(utf8))
        return false;
    const std::u16string wide = Utf8::ToUtf16(utf8);
    if (wide.find(u'\xFFFD') != std::u16string::npos)
        return false;
    const std::string bytes = CodePage932::ToAnsi(wide);
    if (CodePage932::ToWide(bytes) != wide)
        return false;
    out += bytes;
    return true;
}

// Pieces of the text converted one after the other: the conversion of a
// piece holds it three times (UTF-16, code page 932, the check), so a
// large text is never held that way whole.
constexpr size_t kPieceBytes = 1 << 20;

}  // namespace

const char* NameOf(int32_t argument) {
    return argument > 0 && argument < static_cast<int32_t>(std::size(kNames)) ? kNames[argument]
                                                                              : "";
}

std::optional<Result> RefuseNul(const RunOptions& options, const fs::path& definitions,
                                const fs::path* csv, const fs::path* output, bool takesNames) {
    const auto refuse = [](Argument argument) {
        return LoneError(Outcome::kSetUpError, RefusalOf(argument), RecordedError::kArgumentRow,
                         static_cast<int32_t>(argument), ErrorScope::kArgument);
    };
    if (csv != nullptr && PathHasNul(*csv))
        return refuse(Argument::kCsv);
    if (HasNul(options.kind))
        return refuse(Argument::kKind);
    if (HasNul(options.form_version))
        return refuse(Argument::kFormVersion);
    if (PathHasNul(definitions))
        return refuse(Argument::kDefinitions);
    if (takesNames && HasNul(options.software_name))
        return refuse(Argument::kSoftwareName);
    if (takesNames && HasNul(options.producer_name))
        return refuse(Argument::kProducerName);
    if (output != nullptr && PathHasNul(*output))
        return refuse(Argument::kOutputFolder);
    return std::nullopt;
}

RunText ShiftJisForRun(std::string_view utf8) {
    RunText text;
    text.bytes.reserve(std::min<size_t>(utf8.size(), CsvSource::kMaxFileSize + 1));
    for (size_t from = 0; from < utf8.size();) {
        const size_t end = ChunkEnd(utf8, from, kPieceBytes);
        if (!AppendShiftJis(utf8.substr(from, end - from), text.bytes)) {
            text.bytes.clear();
            text.refusal = RefusedText(HCD6023E);
            return text;
        }
        if (text.bytes.size() > CsvSource::kMaxFileSize) {
            text.bytes.clear();
            text.refusal = RefusedText(HCD6063E);
            return text;
        }
        from = end;
    }
    return text;
}

RunLines ShiftJisForRun(const std::vector<std::string>& utf8Lines) {
    RunLines lines;
    uint64_t size = 0;
    lines.lines.reserve(utf8Lines.size());
    for (const std::string& line : utf8Lines) {
        RunText text = ShiftJisForRun(line);
        if (text.refusal) {
            lines.lines.clear();
            lines.refusal = std::move(text.refusal);
            return lines;
        }
        // Each line as the run reads it: with its CR LF.
        size += text.bytes.size() + 2;
        if (size > CsvSource::kMaxFileSize) {
            lines.lines.clear();
            lines.refusal = RefusedText(HCD6063E);
            return lines;
        }
        lines.lines.push_back(std::move(text.bytes));
    }
    return lines;
}

}  // namespace tovrel::CallArguments
