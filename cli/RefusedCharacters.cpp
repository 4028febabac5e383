#include "RefusedCharacters.h"

#include <cstdio>

#include <tovrel/platform/Utf8.h>
#include <tovrel/text.h>
#include "HtmlText.h"

namespace tovrel::cli {

namespace {

// Half-width katakana U+FF66 to U+FF9F and their full-width forms.
constexpr char16_t kFirstHalfWidthKana = 0xFF66;
constexpr std::u16string_view kFullWidthKana =
    u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"
    u"ヤユ"
    u"ヨラリルレロワン゛゜";

struct Replacement {
    char16_t character;
    std::u16string_view replacement;
};
constexpr Replacement kReplacements[] = {
    {u'\u2116', u"No."},     // numero sign
    {u'\u2121', u"TEL"},     // telephone sign
    {u'\u301C', u"\uFF5E"},  // wave dash: the full-width tilde
};

// The half-width sound marks, written after the kana they voice.
constexpr char16_t kHalfWidthVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfWidthSemiVoiced = 0xFF9F;  // ﾟ

// The full-width kana of a half-width one; 0 for any other unit.
char16_t FullWidthOf(char16_t c) {
    if (c < kFirstHalfWidthKana ||
        c - kFirstHalfWidthKana >= static_cast<int>(kFullWidthKana.size()))
        return 0;
    return kFullWidthKana[c - kFirstHalfWidthKana];
}

// The one full-width kana of a half-width kana and its sound mark (ﾀﾞ ダ,
// ﾊﾟ パ, ｳﾞ ヴ); 0 when they make none. In the full-width block the voiced
// kana follows its base, the semi-voiced one follows that.
char16_t Voiced(char16_t base, char16_t mark) {
    const char16_t full = FullWidthOf(base);
    const bool kToTo = full >= u'カ' && full <= u'ト' && full != u'ッ';
    const bool kHaToHo = full >= u'ハ' && full <= u'ホ';
    if (mark == kHalfWidthVoiced) {
        if (full == u'ウ')
            return u'ヴ';
        // In the full-width block カ..ト stand two apart (カガキギ.., ッ breaks
        // the step) and ハ..ホ three (ハバパヒビピ..).
        if (kToTo && (full - u'カ') % 2 == 0 && full < u'ッ')
            return static_cast<char16_t>(full + 1);
        if (kToTo && full > u'ッ' && (full - u'ツ') % 2 == 0)
            return static_cast<char16_t>(full + 1);
        if (kHaToHo && (full - u'ハ') % 3 == 0)
            return static_cast<char16_t>(full + 1);
    }
    if (mark == kHalfWidthSemiVoiced && kHaToHo && (full - u'ハ') % 3 == 0)
        return static_cast<char16_t>(full + 2);
    return 0;
}

// A character as the UTF-16 units of one code point, or a half-width kana
// with the sound mark that voices it: one character to the reader, and one
// replacement (ﾀﾞ is ダ, never タ゛).
std::u16string_view CharacterAt(std::u16string_view text, size_t i) {
    const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 &&
                      text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    const bool voiced = i + 1 < text.size() && Voiced(text[i], text[i + 1]) != 0;
    return text.substr(i, pair || voiced ? 2 : 1);
}

bool Refused(std::u16string_view character) {
    for (const char16_t unit : character)
        if (!IsFilingCharacter(unit))
            return true;
    return false;
}

RefusedCharacter DescribeOne(std::u16string_view character) {
    RefusedCharacter refused;
    refused.character = Utf8::FromUtf16(std::u16string(character));
    const char16_t c = character[0];
    const char16_t full = character.size() == 2   ? Voiced(c, character[1])
                          : character.size() == 1 ? FullWidthOf(c)
                                                  : 0;
    if (full != 0) {
        refused.replacement = Utf8::FromUtf16(std::u16string(1, full));
    } else if (character.size() == 1 && c < 0x20) {
        refused.dropped = true;
    } else {
        for (const Replacement& r : kReplacements)
            if (character.size() == 1 && r.character == c)
                refused.replacement = Utf8::FromUtf16(std::u16string(r.replacement));
    }
    return refused;
}

// How a character that cannot be shown as it is shows: U+0001.
std::string CodePoint(const std::string& character) {
    const std::u16string wide = Utf8::ToUtf16(character);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X",
                  static_cast<unsigned>(wide.empty() ? 0 : wide[0]));
    return buffer;
}

}  // namespace

std::vector<RefusedCharacter> RefusedCharacters::Of(std::string_view utf8) {
    std::vector<RefusedCharacter> result;
    const std::u16string text = Utf8::ToUtf16(std::string(utf8));
    for (size_t i = 0; i < text.size();) {
        const std::u16string_view character = CharacterAt(text, i);
        i += character.size();
        if (!Refused(character))
            continue;
        RefusedCharacter refused = DescribeOne(character);
        bool seen = false;
        for (const RefusedCharacter& r : result)
            seen = seen || r.character == refused.character;
        if (!seen)
            result.push_back(std::move(refused));
    }
    return result;
}

std::string RefusedCharacters::MarkedHtml(std::string_view utf8) {
    const std::u16string text = Utf8::ToUtf16(std::string(utf8));
    std::string html;
    for (size_t i = 0; i < text.size();) {
        const std::u16string_view character = CharacterAt(text, i);
        i += character.size();
        const std::string piece = Utf8::FromUtf16(std::u16string(character));
        if (!Refused(character)) {
            HtmlText::Append(html, piece);
        } else if (character[0] < 0x20) {
            html += "<mark>" + CodePoint(piece) + "</mark>";
        } else {
            html += "<mark>";
            HtmlText::Append(html, piece);
            html += "</mark>";
        }
    }
    return html;
}

std::string RefusedCharacters::Describe(Language language,
                                        const std::vector<RefusedCharacter>& refused) {
    const bool ja = language == Language::kJapanese;
    std::string text;
    for (const RefusedCharacter& r : refused) {
        if (!text.empty())
            text += ja ? "、" : ", ";
        const std::string shown =
            !r.character.empty() && static_cast<unsigned char>(r.character[0]) < 0x20
                ? CodePoint(r.character)
                : r.character;
        text += ja ? "「" + shown + "」" : "\"" + shown + "\"";
        if (r.dropped)
            text += ja ? "（削除）" : " (remove it)";
        else if (!r.replacement.empty())
            text += ja ? "→「" + r.replacement + "」" : " -> \"" + r.replacement + "\"";
    }
    return text;
}

}  // namespace tovrel::cli
