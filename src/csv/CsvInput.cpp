/*
 * Builds the CSV text of a run from bytes or UTF-16, whole or in lines. Every builder measures
 * first, returns an empty refusal if the measure fails, and only then copies or converts.
 */
#include "csv/CsvInput.h"

#include <cstring>

#include <tovrel/platform/CodePage932.h>
#include "csv/CsvSource.h"

namespace tovrel {

namespace {

constexpr size_t kLineEndSize = 2;  // the CR LF after every line

// Call only when Refuses is true: whatever is not too large is reported as kHasNul. A text with
// both faults counts as over the limit.
CsvInput Refused(const CsvInput::Measure& measure) {
    CsvInput text;
    text.state = measure.TooLarge() ? CsvInput::State::kOverLimit : CsvInput::State::kHasNul;
    return text;
}

bool Refuses(const CsvInput::Measure& measure) {
    return measure.TooLarge() || measure.hasNul;
}

}  // namespace

// A text of exactly kMaxFileSize bytes is still accepted.
bool CsvInput::Measure::TooLarge() const {
    return size > CsvSource::kMaxFileSize;
}

void CsvInput::Measure::Add(std::u16string_view text) {
    // Past the limit the outcome is settled, so later text is neither counted nor searched.
    if (TooLarge())
        return;
    size += CodePage932::AnsiSize(text);
    hasNul = hasNul || text.find(u'\0') != std::u16string_view::npos;
}

CsvInput CsvInput::FromAnsi(std::string_view bytes) {
    Measure measure;
    measure.size = bytes.size();
    measure.hasNul = std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
    if (Refuses(measure))
        return Refused(measure);
    return CsvInput{State::kText, std::string(bytes)};
}

CsvInput CsvInput::FromAnsiLines(const std::vector<std::string>& lines) {
    Measure measure;
    for (const std::string& line : lines) {
        // The line ends count towards the limit: "ab" and an empty line measure 4 + 2 = 6 bytes.
        measure.size += line.size() + kLineEndSize;
        measure.hasNul = measure.hasNul || line.find('\0') != std::string::npos;
    }
    if (Refuses(measure))
        return Refused(measure);
    CsvInput text{State::kText, std::string()};
    text.bytes.reserve(static_cast<size_t>(measure.size));
    for (const std::string& line : lines)
        text.bytes.append(line).append("\r\n");
    return text;
}

CsvInput CsvInput::FromWide(std::u16string_view wide) {
    Measure measure;
    measure.Add(wide);
    if (Refuses(measure))
        return Refused(measure);
    CsvInput text{State::kText, std::string()};
    CodePage932::ToAnsi(wide, text.bytes);
    return text;
}

CsvInput CsvInput::FromWideLines(const std::vector<std::u16string_view>& lines) {
    Measure measure;
    // Stops at the line that crosses the limit, so size may then be less than the full total.
    for (size_t i = 0; i < lines.size() && !measure.TooLarge(); ++i) {
        measure.Add(lines[i]);
        measure.size += kLineEndSize;
    }
    if (Refuses(measure))
        return Refused(measure);
    CsvInput text{State::kText, std::string()};
    text.bytes.reserve(static_cast<size_t>(measure.size));
    // One buffer serves all lines, which relies on ToAnsi replacing its content rather than
    // appending.
    std::string line;
    for (const std::u16string_view wide : lines) {
        CodePage932::ToAnsi(wide, line);
        text.bytes += line;
        text.bytes += "\r\n";
    }
    return text;
}

}  // namespace tovrel
