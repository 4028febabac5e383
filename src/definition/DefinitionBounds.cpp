/*
 * Walks raw XML text once, from one '<' to the next, and refuses it as soon as it has too many
 * start tags or too long an attribute value. Run steps over comments, CDATA sections, processing
 * instructions, declarations and end tags itself and hands start tags to StartTag, which counts
 * them and moves the position past the tag. Positions are byte offsets, and kEnd as a position
 * means that nothing is left to scan.
 */
#include "definition/DefinitionBounds.h"

#include <algorithm>
#include <string>

#include "common/DebugLog.h"

namespace tovrel {

namespace {

constexpr size_t kEnd = std::string_view::npos;
constexpr std::string_view kNameEnd = " \t\r\n/>";

bool StartsWith(std::string_view text, size_t pos, std::string_view prefix) {
    return text.compare(pos, prefix.size(), prefix) == 0;
}

// The position after the first end past pos, or kEnd.
size_t After(std::string_view text, size_t pos, std::string_view end) {
    const size_t found = text.find(end, pos);
    return found == kEnd ? kEnd : found + end.size();
}

std::u16string Number(size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void LogPassed(const char* method, const char16_t* what, size_t bound, const char16_t* unit) {
    DebugLog::Write(__FILE__, __LINE__, method,
                    std::u16string(u"定義体の") + what + u"が上限(" + Number(bound) + unit +
                        u")を超えています。");
}

class Scan {
public:
    Scan(std::string_view xml, const char* method) : xml_(xml), method_(method) {}

    // False as soon as a bound is passed (logged).
    bool Run() {
        size_t pos = 0;
        // kEnd is larger than any text size, so a construct without its end also ends the loop
        // here.
        while (pos < xml_.size()) {
            pos = xml_.find('<', pos);
            if (pos == kEnd)
                break;
            // The longer openings are tested before the plain "<!", which ends at the first '>': a
            // comment or CDATA section may hold '>' itself, and stopping there would count the
            // markup inside it.
            if (StartsWith(xml_, pos, "<!--"))
                pos = After(xml_, pos + 4, "-->");
            else if (StartsWith(xml_, pos, "<![CDATA["))
                pos = After(xml_, pos + 9, "]]>");
            else if (StartsWith(xml_, pos, "<?"))
                pos = After(xml_, pos + 2, "?>");
            else if (StartsWith(xml_, pos, "<!") || StartsWith(xml_, pos, "</"))
                pos = After(xml_, pos + 2, ">");
            else if (!StartTag(pos + 1, pos))
                return false;
        }
        return true;
    }

private:
    // The start tag whose name begins at pos: counts it and measures its
    // attribute values; next: the position after it (kEnd at the text's end).
    bool StartTag(size_t pos, size_t& next) {
        const size_t nameEnd = std::min(xml_.find_first_of(kNameEnd, pos), xml_.size());
        if (++elements_ > DefinitionBounds::kMaxElements) {
            LogPassed(method_, u"要素数", DefinitionBounds::kMaxElements, u"");
            return false;
        }
        // An item counts towards both bounds. The counter is raised before the comparison, so
        // 20000 items pass and the next one is refused.
        if (xml_.substr(pos, nameEnd - pos) == "item" && ++items_ > DefinitionBounds::kMaxItems) {
            LogPassed(method_, u"項目数", DefinitionBounds::kMaxItems, u"");
            return false;
        }
        // Outside its quoted values a tag holds no '>'; inside them it may.
        size_t at = nameEnd;
        for (;;) {
            at = xml_.find_first_of("\"'>", at);
            if (at == kEnd || xml_[at] == '>') {
                next = at == kEnd ? kEnd : at + 1;
                return true;
            }
            const size_t close = xml_.find(xml_[at], at + 1);
            // Both positions are those of the quotes, so quotes at 10 and 15 give a length of 4. A
            // value without a closing quote is measured to the end of the text, so it is bounded
            // as well.
            if ((close == kEnd ? xml_.size() : close) - at - 1 >
                DefinitionBounds::kMaxAttributeBytes) {
                LogPassed(method_, u"属性値の長さ", DefinitionBounds::kMaxAttributeBytes,
                          u"バイト");
                return false;
            }
            if (close == kEnd) {
                next = kEnd;
                return true;
            }
            at = close + 1;
        }
    }

    std::string_view xml_;
    const char* method_;
    size_t items_ = 0;
    size_t elements_ = 0;
};

}  // namespace

bool DefinitionBounds::Hold(std::string_view xml, const char* method) {
    return Scan(xml, method).Run();
}

}  // namespace tovrel
