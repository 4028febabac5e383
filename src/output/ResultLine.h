// The result line of one document, as the result list and GetFirst/GetNext
// give it: four CSV fields, each in double quotes with inner double quotes
// doubled; the last names the document's XML file. Also the name of the
// result list itself. The writer builds lines here; the pipeline and the
// tool read the file name back out of them here.
// Constant data and pure functions: any thread may use them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

namespace ResultLine {

// The result list is named kListPrefix, the second it was written
// (yyyyMMddHHmmss) and kListSuffix.
inline constexpr std::u16string_view kListPrefix = u"保存結果_";
inline constexpr std::u16string_view kListSuffix = u".csv";
inline constexpr size_t kListStampLength = 14;

struct Span {
    size_t start;
    size_t length;
};

// The line of the four fields, in this order.
std::u16string Build(std::u16string_view key, std::u16string_view field2,
                     std::u16string_view field3, std::u16string_view fileName);
// A field's text with its double quotes doubled (the enclosing quotes
// are not part of it).
std::u16string EscapeField(std::u16string_view text);
// Where the file name stands in the line: between the last `,"` and the
// last double quote. Nullopt when the line has no such field.
std::optional<Span> FileNameSpan(std::u16string_view line);
// The file name of the line; empty when it has none.
std::u16string FileNameOf(std::u16string_view line);

// The result list's name for a time stamp of kListStampLength digits.
std::u16string ListName(std::u16string_view stamp);
// True for a name ListName gives.
bool IsListName(std::u16string_view name);

}  // namespace ResultLine

}  // namespace tovrel
