/*
 * Reads CSV bytes up to a limit, decodes them and cuts text into lines. ReadBytes may return one
 * byte more than the limit, and TextOf takes that extra byte as the sign of cut input, so both
 * need the same limit.
 */
#include "CsvDataInput.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/SafeArray.h>
#include <tovrel/platform/Utf8.h>

namespace tovrel::cli {

namespace {

std::optional<std::string> ReadAll(std::FILE* file, size_t limit) {
    std::string bytes;
    char buffer[1 << 16];
    size_t n;
    // The last request shrinks to what is left up to limit + 1: with a limit of 10 and 8 bytes
    // held, it asks for 3.
    while (bytes.size() <= limit &&
           (n = std::fread(buffer, 1, std::min(sizeof buffer, limit + 1 - bytes.size()), file)) > 0)
        bytes.append(buffer, n);
    // fread returns 0 at the end and on an error alike; after an error the bytes already read are
    // dropped.
    if (std::ferror(file))
        return std::nullopt;
    return bytes;
}

// unique_ptr skips the deleter for null, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<std::string> CsvDataInput::ReadBytes(const std::string& path, size_t limit) {
    if (path == "-")
        return ReadAll(stdin, limit);
#ifdef _WIN32  // the system's narrow calls take the ANSI code page, not UTF-8
    const std::u16string wide = Utf8::ToUtf16(path);
    const std::unique_ptr<std::FILE, FileCloser> file(
        _wfopen(std::wstring(wide.begin(), wide.end()).c_str(), L"rb"));
#else
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file)
        return std::nullopt;
    return ReadAll(file.get(), limit);
}

std::u16string CsvDataInput::TextOf(const std::string& bytes, size_t limit) {
    std::u16string text = CodePage932::ToWide(bytes);
    if (bytes.size() > limit) {
        // A character cut in half can make the text measure less than its bytes did. With a limit
        // of 10 and a measure of 9, two one-byte spaces bring it to 11.
        const size_t measured = CodePage932::AnsiSize(text);
        if (measured <= limit)
            text.append(limit + 1 - measured, u' ');
    }
    return text;
}

namespace {

// "a\r\n\nb" gives "a", an empty line and "b"; empty text gives no lines.
template <class Text>
std::vector<Text> LinesOf(const Text& text) {
    std::vector<Text> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text, start, i - start);
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.emplace_back(text, start, text.size() - start);
    return lines;
}

}  // namespace

std::vector<std::u16string> CsvDataInput::SplitLines(const std::u16string& text) {
    return LinesOf(text);
}

std::vector<std::string> CsvDataInput::SplitLines(const std::string& bytes) {
    return LinesOf(bytes);
}

}  // namespace tovrel::cli
