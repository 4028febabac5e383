/*
 * Finds the likely cause of each error and writes it into the error's hint. Add first judges from
 * the raw bytes how the file was saved, then goes through the report's errors once. Argument
 * errors go to ArgumentHint, which looks at the file and the definitions folder; the others can
 * get the saving hint, the hint of CellHint, or both. CellHint picks one explanation by code and
 * column, from the cell's value and the column's numbers in the report. An empty string means "no
 * hint" throughout, and Join relies on that.
 */
#include "ErrorHints.h"

#include <tovrel/platform/Utf8.h>
#include <tovrel/text.h>
#include "DefinitionFolder.h"
#include "EraHint.h"
#include "RefusedCharacters.h"
#include "RunDetails.h"

namespace tovrel::cli {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr const char* kKindCodes[] = {"HCD6024E", "HCD6025E"};
constexpr const char* kMissingFileCode = "HCD6013E";
constexpr const char* kNoDefinitionCode = "HCD6022E";
constexpr long kFileArgument = 1;
constexpr long kVersionArgument = 3;
constexpr long kKindColumn = 1;
constexpr const char* kColumnCountCode = "HCD6029E";

// What the bytes of the whole file show.
enum class Saved { kAsExpected, kUtf8WithBom, kUtf8, kTabSeparated };

// The order of the tests decides. A byte order mark settles it at once, so a file with both a mark
// and tabs is reported for the mark. The UTF-8 test comes last, so a tab-separated UTF-8 file is
// reported for its tabs.
Saved SavedAs(const std::string& bytes) {
    if (bytes.starts_with(kBom))
        return Saved::kUtf8WithBom;
    const std::string firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    // Only the first line is looked at, and one comma in it is enough to rule this out: a CSV may
    // well hold a tab inside a value.
    if (firstLine.find('\t') != std::string::npos && firstLine.find(',') == std::string::npos)
        return Saved::kTabSeparated;
    bool high = false;
    for (const char c : bytes)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    // Bytes below 0x80 alone are valid UTF-8 too, but such text does not show which encoding was
    // meant, so at least one high byte is needed before UTF-8 is named.
    if (high && Utf8::IsValid(bytes))
        return Saved::kUtf8;
    return Saved::kAsExpected;
}

std::string SavedHint(Language lang, Saved saved) {
    switch (saved) {
        case Saved::kAsExpected:
            return "";
        case Saved::kUtf8WithBom:
            return Say(
                lang,
                "ファイルが UTF-8（BOM 付き）で保存されています。Shift_JIS（CP932）で保存し直"
                "してください。",
                "The file was saved as UTF-8 with a byte order mark; save it again as "
                "Shift_JIS (code page 932).");
        case Saved::kUtf8:
            return Say(
                lang,
                "ファイルが UTF-8 で保存されているようです。Shift_JIS（CP932）で保存し直して"
                "ください。",
                "The file looks saved as UTF-8; save it again as Shift_JIS (code page 932).");
        case Saved::kTabSeparated:
            return Say(lang,
                       "ファイルがタブ区切りのようです。カンマ区切りの CSV として保存し直してくださ"
                       "い。",
                       "The file looks tab-separated; save it again as comma-separated CSV.");
    }
    return "";
}

std::string Quoted(Language lang, const std::string& text) {
    return lang == Language::kJapanese ? "「" + text + "」" : "\"" + text + "\"";
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Record 1's kind cell: a header, a kind with its zeros dropped, another kind.
std::string KindHint(Language lang, const std::string& kind, const ErrorEntry& e) {
    // The hints below all quote or compare the value, so a missing or empty one gets none.
    if (!e.value || e.value->empty())
        return "";
    const std::string& value = *e.value;
    // With kind "005" and value "5", 3 - 1 = 2 zeros are put in front and "005" matches. The size
    // test must stand before the subtraction, which is unsigned and would wrap for a value longer
    // than the kind. This case applies to any row, the two below to record 1 only.
    if (AllDigits(value) && value.size() < kind.size() &&
        std::string(kind.size() - value.size(), '0') + value == kind)
        return lang == Language::kJapanese
                   ? Quoted(lang, value) + "は" + Quoted(lang, kind) +
                         "の先頭の 0 が表計算ソフトで消えたもののようです。列を文字列として保存して"
                         "ください。"
                   : Quoted(lang, value) + " looks like " + Quoted(lang, kind) +
                         " with its leading zeros dropped by a spreadsheet; save the column as "
                         "text.";
    if (!DefinitionFolder::FormOf(value).empty() && e.row == 1)
        return lang == Language::kJapanese
                   ? "ファイルは種類 " + value + " のものです。--kind " + value +
                         " を指定してください（--kind を省略するとファイルから読み取ります）。"
                   : "The file is of kind " + value + "; pass --kind " + value +
                         " (or leave --kind out to take it from the file).";
    // Reached only when the value is no known kind. A cell of digits only is not taken for a
    // heading and gets no hint.
    if (!AllDigits(value) && e.row == 1)
        return lang == Language::kJapanese
                   ? "1 行目は見出し行のようです（" + Quoted(lang, value) +
                         "）。見出し行を削除してください。"
                   : "Line 1 looks like a header row (" + Quoted(lang, value) + "); delete it.";
    return "";
}

size_t Length(const std::string& value) {
    // Counts UTF-16 units, not bytes: "令和" is 2 here though it takes 6 bytes in UTF-8. A character
    // outside the basic plane counts as 2.
    return Utf8::ToUtf16(value).size();
}

// The numbers of the definition's check that the cell failed.
std::string NumbersHint(Language lang, const CheckNumbers& n, const ErrorEntry& e) {
    const bool ja = lang == Language::kJapanese;
    const std::string length = e.value ? (ja ? "（値は " : " (the value has ") +
                                             std::to_string(Length(*e.value)) +
                                             (ja ? " 文字）" : " characters)")
                                       : std::string();
    std::string hint;
    // An exact length hides a maximum length, so the text states one length rule at most. The
    // range further down is added to it, or stands alone when the check has no length. The count
    // of the value's characters is put in only when the run gave the value.
    if (!n.exactLength.empty()) {
        hint = ja ? "この列は " + n.exactLength + " 文字です" + length + "。"
                  : "This column takes exactly " + n.exactLength + " characters" + length + ".";
        // Only a number that is too short can have lost zeros: "1234567" in a column of exactly 8
        // has length 7 and gets the extra sentence. The "0" put in front leaves the number as it
        // is, but lets std::stoul read 0 instead of throwing when the definition's text does not
        // start with a digit.
        if (e.value && AllDigits(*e.value) &&
            Length(*e.value) < static_cast<size_t>(std::stoul("0" + n.exactLength)))
            hint += Say(lang, "先頭の 0 が表計算ソフトで消えていないか確認してください。",
                        " Check that a spreadsheet has not dropped leading zeros.");
    } else if (!n.maxLength.empty()) {
        hint = ja ? "この列は " + n.maxLength + " 文字までです" + length + "。"
                  : "This column takes at most " + n.maxLength + " characters" + length + ".";
    }
    // Either bound may be missing. A min of 1 and a max of 12 give "This column takes at least 1
    // and at most 12."; with the max alone the " and " is left out.
    if (!n.min.empty() || !n.max.empty()) {
        std::string range = ja ? "この列の値は " : "This column takes ";
        if (!n.min.empty())
            range += ja ? n.min + " 以上" : "at least " + n.min;
        if (!n.max.empty())
            range += ja ? (n.min.empty() ? "" : " ") + n.max + " 以下"
                        : (n.min.empty() ? "" : " and ") + std::string("at most ") + n.max;
        hint += (hint.empty() ? "" : " ") + range + Say(lang, "です。", ".");
    }
    return hint;
}

// Handles two cases: an input file that could not be used (argument 1) and a missing definition
// (argument 3). Other argument errors return empty and keep just their message.
std::string ArgumentHint(const ToolOptions& options, const ErrorEntry& e) {
    const Language lang = options.language;
    if (e.code == kMissingFileCode && e.column == kFileArgument) {
        const std::optional<uint64_t> size =
            ReadableFileSize(DefinitionFolder::Trimmed(options.csvFile));
        // Size 0 is told apart from no size at all: a file whose size can't be read gets no hint,
        // since nothing shows that it is empty.
        if (size && *size == 0)
            return Say(lang, "ファイルが空です（0 バイト）。", "The file is empty (0 bytes).");
        return "";
    }
    if (e.code != kNoDefinitionCode || e.column != kVersionArgument)
        return "";
    const std::string form = DefinitionFolder::FormOf(options.kind);
    std::string versions;
    for (const std::string& v : DefinitionFolder::VersionsOf(options.definitions, options.kind))
        versions += (versions.empty() ? "" : ", ") + v;
    const bool ja = lang == Language::kJapanese;
    // Goes from the narrowest finding to the widest: the versions of this kind, then what other
    // definitions the folder has, then that it has none.
    if (!versions.empty())
        return ja ? "定義フォルダにある " + form + " の様式バージョン: " + versions + "。"
                  : "The definitions folder has " + form + " in version " + versions + ".";
    const std::string contents = DefinitionFolder::Contents(options.definitions);
    if (contents.empty())
        return Say(lang, "定義フォルダに定義ファイル（*_vld.xml と *_tpl.xml）がありません。",
                   "The definitions folder holds no definition files (*_vld.xml and *_tpl.xml).");
    return ja ? "定義フォルダに " + form + " の定義がありません。あるのは: " + contents + "。"
              : "The definitions folder has no definition of " + form + "; it has " + contents +
                    ".";
}

// A record of the wrong width: its count, the form's, and what a clerk's
// program probably did (a comma after every line, a spreadsheet that left
// out the empty columns at the end).
std::string ColumnCountHint(const ToolOptions& options, const RunReport& report,
                            const ErrorEntry& e) {
    const long form = report.columns.ColumnCount();
    const std::vector<std::string>* cells = report.csv ? report.csv->Cells(e.row) : nullptr;
    // Both widths are needed for the comparison. Without the definition's columns or the record's
    // cells, as when an entry is explained with no CSV at hand, there is no hint.
    if (form <= 0 || cells == nullptr)
        return "";
    const bool ja = options.language == Language::kJapanese;
    const auto count = static_cast<long>(cells->size());
    const std::string name = DefinitionFolder::FormOf(DefinitionFolder::Trimmed(options.kind));
    std::string hint = ja ? "このレコードは " + std::to_string(count) + " 列、様式 " + name +
                                " は " + std::to_string(form) + " 列です。"
                          : "This record has " + std::to_string(count) + " columns, the form " +
                                name + " " + std::to_string(form) + ".";
    // For a form of 100 columns, 101 cells with an empty last one point to a comma at the line's
    // end, 98 to empty columns left out, and 101 with a filled last cell to a stray comma in a
    // value. Taking the last cell is sound here: form is at least 1, so the record has two cells
    // or more.
    if (count == form + 1 && cells->back().empty())
        hint += Say(options.language,
                    "各行の末尾に余分なカンマがあるようです。行末のカンマを削除してください。",
                    " The lines seem to end with an extra comma; remove it.");
    else if (count < form)
        hint += ja ? "表計算ソフトが末尾の空の列を保存しなかったようです。" + std::to_string(form) +
                         " 列になるよう、行末に空の列（カンマ）を補って"
                         "ください。"
                   : " A spreadsheet seems to have left out the empty columns at the end; add "
                     "empty columns (commas) to make " +
                         std::to_string(form) + ".";
    else
        hint += Say(options.language,
                    "余分な列がないか（引用符で囲んでいない値の中のカンマなど）確認してください。",
                    " Look for extra columns (a comma inside a value without quotes).");
    return hint;
}

std::string CellHint(const ToolOptions& options, const RunReport& report, const ErrorEntry& e) {
    const Language lang = options.language;
    // The tests run from the most specific to the most general, and the first that applies
    // decides. A width or kind error ends here even when its hint is empty. A refused character or
    // an era column falls through to the next test when nothing was found.
    if (e.code == kColumnCountCode && e.Scope() == ErrorScope::kRecord)
        return ColumnCountHint(options, report, e);
    for (const char* code : kKindCodes)
        if (e.code == code && e.column == kKindColumn)
            return KindHint(lang, DefinitionFolder::Trimmed(options.kind), e);
    if (e.code == RefusedCharacters::kCode && e.value) {
        const std::vector<RefusedCharacter> refused = RefusedCharacters::Of(*e.value);
        if (!refused.empty())
            return Say(lang, "使えない文字: ", "Characters not allowed: ") +
                   RefusedCharacters::Describe(lang, refused);
    }
    // A Western year or date where an era one belongs: its length or
    // range would lead to 25 for 2025, a year of another era.
    if (const EraColumns* era = report.columns.EraOf(e.column); era != nullptr && e.value) {
        std::string hint =
            EraHint::Of(lang, *era, *e.value, report.csv ? &*report.csv : nullptr, e.row);
        if (!hint.empty())
            return hint;
    }
    if (const CheckNumbers* numbers = report.columns.NumbersOf(e.column, e.code))
        return NumbersHint(lang, *numbers, e);
    return "";
}

void Join(std::string& hint, const std::string& more) {
    if (!more.empty())
        hint += (hint.empty() ? "" : " ") + more;
}

}  // namespace

void ErrorHints::Add(const ToolOptions& options, const std::optional<std::string>& bytes,
                     RunReport& report) {
    // Without the bytes the file counts as saved as expected: the saving hint is then empty, and
    // the cell hints are still given.
    const Saved saved = bytes ? SavedAs(*bytes) : Saved::kAsExpected;
    const std::string savedHint = SavedHint(options.language, saved);
    // A BOM or tabs spoil record 1's kind; UTF-8 spoils any cell.
    bool savedSaid = false;
    for (ErrorEntry& e : report.errors) {
        // An argument error says nothing about a cell, so it gets neither the saving hint nor a
        // cell hint.
        if (e.Scope() == ErrorScope::kArgument) {
            e.hint = ArgumentHint(options, e);
            continue;
        }
        if (report.HoldsNoRecords()) {
            e.hint = RunDetails::NoRecordsText(options.language);
            continue;
        }
        // The places where a bad start of the file shows: the kind cell of record 1, record 1 as a
        // whole, or the file as a whole.
        const bool first = e.row <= 1 && (e.column == kKindColumn || e.column == 0);
        // Plain UTF-8 is repeated at each error of the contents. A byte order mark or tabs are
        // named once, and savedSaid keeps a second error in record 1 from repeating them and tells
        // the step after the loop that it is done.
        if (saved == Saved::kUtf8 || (first && !savedSaid)) {
            Join(e.hint, savedHint);
            savedSaid = savedSaid || !savedHint.empty();
        }
        // Skipped for a byte order mark or tabs, where the saving mistake has to be put right
        // first. With tabs, the missing commas also make widths and cell values meaningless. The
        // saving hint comes first, so a UTF-8 file reads cause, then detail.
        if (saved == Saved::kAsExpected || saved == Saved::kUtf8)
            Join(e.hint, CellHint(options, report, e));
    }
    // A file that went wrong on its very first line says so at its first error.
    if (!savedSaid && saved != Saved::kAsExpected && saved != Saved::kUtf8 &&
        !report.errors.empty() && report.errors.front().Scope() != ErrorScope::kArgument)
        Join(report.errors.front().hint, savedHint);
}

}  // namespace tovrel::cli
