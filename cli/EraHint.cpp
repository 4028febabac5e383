/*
 * Builds the hint shown when a cell of an era year or era date seems to hold a Western year or
 * date. The typed value is parsed, completed from its record where possible, and converted by
 * EraCalendar; the text then gives one era form for each possible era year, followed by a note on
 * the codes the column takes. A value that does not parse gives an empty text, meaning no hint.
 */
#include "EraHint.h"

#include <algorithm>

#include "CsvRecords.h"
#include "EraCalendar.h"

namespace tovrel::cli {

namespace {

// The year of era as the era-year columns take it: two digits (07).
std::string TwoDigits(int n) {
    // Pads but does not cut: 7 gives "07", 31 stays "31".
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A year alone in an era date takes the month and day of its record, when
// they make a date with it.
WesternDate WithRecordDay(WesternDate date, const EraColumns& era, const CsvRecords* records,
                          long row) {
    // Nothing to fill in when a full date was typed, when the check covers only era and year, or
    // when no records are at hand.
    if (date.IsDate() || era.month == 0 || records == nullptr)
        return date;
    const std::string* month = records->Cell(row, era.month);
    const std::string* day = records->Cell(row, era.day);
    if (month == nullptr || day == nullptr)
        return date;
    // Going back through Parse applies its calendar checks to the record's cells. 2025 with "1"
    // and "15" becomes 2025/1/15; an empty cell or a month of "13" fails, and the year alone is
    // kept.
    const std::optional<WesternDate> full =
        EraCalendar::Parse(std::to_string(date.year) + "/" + *month + "/" + *day);
    return full ? *full : date;
}

// 令和7年: 元号 5、年 07[、月 1、日 15]
std::string EraForm(Language lang, const EraYear& y, const WesternDate& date, bool withDay) {
    const bool ja = lang == Language::kJapanese;
    const std::string code = std::to_string(y.era->code);
    std::string text = ja ? std::string(y.era->name) + std::to_string(y.year) + "年"
                          : std::string(y.era->latin) + " " + std::to_string(y.year);
    // Only the Japanese form repeats month and day before the colon; in English they appear once,
    // as in "Reiwa 7: era 5, year 07, month 1, day 15".
    if (withDay && ja)
        text += std::to_string(date.month) + "月" + std::to_string(date.day) + "日";
    text += ja ? ": 元号 " + code + "、年 " + TwoDigits(y.year)
               : ": era " + code + ", year " + TwoDigits(y.year);
    if (withDay)
        text += ja ? "、月 " + std::to_string(date.month) + "、日 " + std::to_string(date.day)
                   : ", month " + std::to_string(date.month) + ", day " + std::to_string(date.day);
    return text;
}

// For a year alone in which an era ended, when each of its era years holds.
std::string Span(Language lang, const std::vector<EraYear>& years, size_t i) {
    if (years.size() < 2)
        return "";
    // The later era's first day is the boundary for both entries: for 2019 the first reads
    // "(before 5/1)" and the second "(from 5/1)".
    const Era& later = *years.back().era;
    const std::string month = std::to_string(later.fromMonth);
    const std::string day = std::to_string(later.fromDay);
    if (lang == Language::kJapanese)
        return "（" + month + "月" + day + "日" + (i == 0 ? "より前）" : "から）");
    return (i == 0 ? " (before " : " (from ") + month + "/" + day + ")";
}

// Speaks up only when the column's list has none of the suggested eras. With codes 3 and 4, a
// suggestion of 令和 (5) adds the note; one matching code is enough to leave it out.
std::string CodesNote(Language lang, const EraColumns& era, const std::vector<EraYear>& years) {
    if (era.codes.empty())
        return "";
    for (const EraYear& y : years)
        if (std::find(era.codes.begin(), era.codes.end(), std::to_string(y.era->code)) !=
            era.codes.end())
            return "";
    std::string codes;
    for (const std::string& c : era.codes)
        codes += (codes.empty() ? "" : Say(lang, "、", ", ")) + c;
    return lang == Language::kJapanese ? "この列の元号は " + codes + " のいずれかです。"
                                       : " This column's era is one of " + codes + ".";
}

}  // namespace

std::string EraHint::Of(Language lang, const EraColumns& era, const std::string& value,
                        const CsvRecords* records, long row) {
    const std::optional<WesternDate> typed = EraCalendar::Parse(value);
    if (!typed)
        return "";
    // The record's day can settle which era is meant: 2019 alone has two era years, but with month
    // 4 and day 30 beside it only 平成31 remains.
    const WesternDate date = WithRecordDay(*typed, era, records, row);
    const std::vector<EraYear> years = EraCalendar::EraYearsOf(date);
    if (years.empty())
        return "";
    const bool ja = lang == Language::kJapanese;
    // A full date typed where the check reads only era and year still picks the era by its day,
    // but month and day are left out, as there are no columns for them.
    const bool withDay = date.IsDate() && era.month != 0;
    // The wording follows what was typed, not the completed date, so a bare year is called a year
    // even when the record supplied its day.
    std::string text = ja ? "「" + value + "」は西暦の" + (typed->IsDate() ? "日付" : "年") +
                                "のようです。和暦で入力してください（西暦の年を 2 桁に縮めない"
                                "でください）: "
                          : "\"" + value + "\" looks like a Western " +
                                (typed->IsDate() ? "date" : "year") +
                                "; give it in the era calendar (do not shorten the Western year "
                                "to two digits): ";
    for (size_t i = 0; i < years.size(); ++i) {
        if (i > 0)
            text += Say(lang, "、または ", ", or ");
        text += EraForm(lang, years[i], date, withDay) + Span(lang, years, i);
    }
    return text + Say(lang, "。", ".") + CodesNote(lang, era, years);
}

}  // namespace tovrel::cli
