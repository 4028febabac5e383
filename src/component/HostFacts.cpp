// The small facts and helpers of <tovrel/text.h>, and the result line's
// columns of <tovrel/tovrel.h>, over the component's own tables.
#include <algorithm>

#include <tovrel/platform/Utf8.h>
#include <tovrel/text.h>
#include <tovrel/tovrel.h>
#include "common/Text.h"
#include "output/ResultLineTable.h"
#include "platform/FileSystem.h"
#include "platform/Processors.h"
#include "validation/KlvCharRange.h"

namespace tovrel {

// Trims in UTF-16; an exception on the way gives an empty string instead of reaching the caller.
std::string Trimmed(std::string_view utf8) {
    try {
        return Utf8::FromUtf16(TrimText(std::u16string_view(Utf8::ToUtf16(utf8))));
    } catch (...) {
        return std::string();
    }
}

bool IsFilingCharacter(char16_t unit) {
    return KlvCharRange::Accepts(unit);
}

// An exception becomes nullopt, never a size of 0, which would read as an empty file.
std::optional<uint64_t> ReadableFileSize(std::string_view utf8Path) {
    try {
        return FileSystem::ReadableFileSize(Utf8::ToUtf16(utf8Path));
    } catch (...) {
        return std::nullopt;
    }
}

size_t AvailableProcessors() {
    try {
        return Processors::Available();
    } catch (...) {
        // Falls back to one processor, so a failed query does not yield a count of 0.
        return 1;
    }
}

std::vector<int32_t> ResultLineColumns(std::string_view kind) {
    std::vector<int32_t> columns;
    try {
        const ResultLineRow* row = ResultLineTable::Find(Trimmed(kind));
        if (row == nullptr)
            return columns;
        for (const int index : {row->field2Column, row->field2SecondColumn, row->field3Column}) {
            // The row's indexes count from 0, the returned columns from 1. A negative index adds
            // nothing and a repeat is dropped: 4, -1, 4 gives just {5}.
            const int32_t column = index + 1;
            if (index >= 0 && std::find(columns.begin(), columns.end(), column) == columns.end())
                columns.push_back(column);
        }
    } catch (...) {
        // A throw midway may leave some columns in place; the caller gets none rather than part.
        columns.clear();
    }
    return columns;
}

}  // namespace tovrel
