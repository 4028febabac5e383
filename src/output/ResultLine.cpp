/*
 * Builds the four-field result line and takes the file name back out by searching from the end, so
 * that commas and quotes in the earlier fields do not matter. It also makes and recognises the
 * name of the result list.
 */
#include "output/ResultLine.h"

namespace tovrel {

namespace {

void AppendField(std::u16string& line, std::u16string_view text) {
    line += u'"';
    for (char16_t c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

}  // namespace

std::u16string ResultLine::Build(std::u16string_view key, std::u16string_view field2,
                                 std::u16string_view field3, std::u16string_view fileName) {
    std::u16string line;
    // The 11 is eight enclosing quotes and three commas; doubled inner quotes come on top.
    line.reserve(key.size() + field2.size() + field3.size() + fileName.size() + 11);
    AppendField(line, key);
    line += u',';
    AppendField(line, field2);
    line += u',';
    AppendField(line, field3);
    line += u',';
    AppendField(line, fileName);
    return line;
}

std::u16string ResultLine::EscapeField(std::u16string_view text) {
    std::u16string quoted;
    AppendField(quoted, text);
    return quoted.substr(1, quoted.size() - 2);
}

std::optional<ResultLine::Span> ResultLine::FileNameSpan(std::u16string_view line) {
    const size_t open = line.rfind(u",\"");
    const size_t close = line.rfind(u'"');
    // An empty name gives a span of length 0. A line that stops after the opening quote has close
    // = open + 1 and gives no span.
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open + 2)
        return std::nullopt;
    return Span{open + 2, close - (open + 2)};
}

std::u16string ResultLine::FileNameOf(std::u16string_view line) {
    const std::optional<Span> span = FileNameSpan(line);
    if (!span)
        return {};
    return std::u16string(line.substr(span->start, span->length));
}

std::u16string ResultLine::ListName(std::u16string_view stamp) {
    std::u16string name(kListPrefix);
    name += stamp;
    name += kListSuffix;
    return name;
}

bool ResultLine::IsListName(std::u16string_view name) {
    if (name.size() != kListPrefix.size() + kListStampLength + kListSuffix.size())
        return false;
    if (!name.starts_with(kListPrefix) || !name.ends_with(kListSuffix))
        return false;
    // The stamp is tested for digits only, so fourteen nines pass as well.
    for (char16_t c : name.substr(kListPrefix.size(), kListStampLength))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace tovrel
