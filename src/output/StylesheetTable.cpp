/*
 * Finds a kind's path by a linear search of a small constant table and wraps it in an
 * xml-stylesheet instruction, with an empty path as the sign that no row matched.
 */
#include "output/StylesheetTable.h"

#include <array>
#include <utility>

#include "output/KalvoAddress.h"

namespace tovrel {

namespace {

// Views of string literals, so a returned path never dangles.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 6> kRows{{
    {u"001", u"/xsl/1.0/CMTEG800-001.xsl"},
    {u"002", u"/xsl/1.0/CMTEG810-001.xsl"},
    {u"003", u"/xsl/1.0/CMTEG822-001.xsl"},
    {u"004", u"/xsl/1.0/CMTEG830-001.xsl"},
    {u"005", u"/xsl/1.0/CMTEG840-001.xsl"},
    {u"006", u"/xsl/1.0/CMTEG850-001.xsl"},
}};

}  // namespace

std::u16string_view StylesheetTable::PathOf(std::u16string_view kind) {
    for (const auto& [code, path] : kRows) {
        // Whole codes must match: u"1" does not find u"001".
        if (code == kind)
            return path;
    }
    return {};
}

std::u16string StylesheetTable::InstructionOf(std::u16string_view kind) {
    const std::u16string_view path = PathOf(kind);
    if (path.empty())
        return {};
    std::u16string text = u"<?xml-stylesheet type=\"text/xsl\" href=\"";
    // Joined without separator or escaping: each path brings its own leading slash.
    text += kStylesheetBase;
    text += path;
    text += u"\" ?>";
    return text;
}

}  // namespace tovrel
