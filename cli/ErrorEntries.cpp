/*
 * Brings errors from two sources into one ErrorEntry shape. Of copies the fields of a run's
 * result, while Parse reads row, column and code back out of entry text and looks the message up
 * by the code. Scope then sorts an entry by its row and column alone, so it works the same for
 * both.
 */
#include "ErrorEntries.h"

#include <cstdlib>

#include <tovrel/platform/Utf8.h>

namespace tovrel::cli {

namespace {

long NumberOf(const std::string& digits) {
    // Base 10 is given so that the zeros in front do not mean octal: "00010" is 10. Text that
    // starts with no number gives 0.
    return std::strtol(digits.c_str(), nullptr, 10);
}

ErrorEntry EntryOf(const std::u16string& entryText) {
    ErrorEntry entry;
    entry.text = Utf8::FromUtf16(entryText);
    const size_t first = entryText.find(u'-');
    const size_t second = first == std::u16string::npos ? first : entryText.find(u'-', first + 1);
    // "00002-006-HCD6034E" has its hyphens at 5 and 9, giving row 2 and column 6; a later hyphen
    // would stay in the code. With fewer than two hyphens row and column stay 0, so Scope takes
    // the entry for one of the file.
    if (second == std::u16string::npos) {
        entry.code = entry.text;  // not in the usual form: keep it whole
    } else {
        entry.row = NumberOf(Utf8::FromUtf16(entryText.substr(0, first)));
        entry.column = NumberOf(Utf8::FromUtf16(entryText.substr(first + 1, second - first - 1)));
        entry.code = Utf8::FromUtf16(entryText.substr(second + 1));
    }
    entry.message = Message(entry.code);
    return entry;
}

}  // namespace

ErrorScope ErrorEntry::Scope() const {
    // Tested before the other rows, or an argument error would pass for one of the file or of a
    // record.
    if (row == kArgumentRow)
        return ErrorScope::kArgument;
    if (row <= 0)
        return ErrorScope::kFile;
    return column == 0 ? ErrorScope::kRecord : ErrorScope::kCell;
}

const char* ErrorEntry::ScopeName(ErrorScope scope) {
    switch (scope) {
        case ErrorScope::kCell:
            return "cell";
        case ErrorScope::kRecord:
            return "record";
        case ErrorScope::kFile:
            return "file";
        case ErrorScope::kArgument:
            return "argument";
    }
    return "";
}

std::vector<ErrorEntry> ErrorEntries::Of(const Result& result) {
    std::vector<ErrorEntry> entries;
    entries.reserve(result.errors.size());
    for (const Error& error : result.errors) {
        ErrorEntry entry;
        entry.row = error.row;
        entry.column = error.column;
        entry.code = error.code;
        entry.message = error.message;
        entry.text = error.entry;
        entry.line = error.line;
        entry.value = error.value;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ErrorEntry> ErrorEntries::Parse(const std::u16string& entries) {
    std::vector<ErrorEntry> parsed;
    size_t start = 0;
    while (start < entries.size()) {
        size_t end = entries.find(u',', start);
        if (end == std::u16string::npos)
            end = entries.size();
        // Nothing between two commas, or after the last one, makes no entry.
        if (end > start)
            parsed.push_back(EntryOf(entries.substr(start, end - start)));
        start = end + 1;
    }
    return parsed;
}

}  // namespace tovrel::cli
