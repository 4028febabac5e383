/*
 * Writes the two error tables of the HTML report: the entries grouped by column and code with
 * their counts, and the flat list with one row per error. Both read in.run, which must not be
 * null, and write nothing when it holds no errors. A list longer than kWholeList gets just its
 * first kListPage rows as HTML, followed by a JSON block with every error as numbers that point
 * into tables of texts. The page's script reads that block by position, so the block, the row
 * cells and the script must agree.
 */
#include "HtmlErrorList.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "HtmlText.h"
#include "RefusedCharacters.h"

namespace tovrel::cli {

namespace {

// Numbers per error in the data block: row, line, column, code, value, hint.
constexpr long kDataFields = 6;

const char* Say(const HtmlReportInput& in, const char* japanese, const char* english) {
    return cli::Say(in.language, japanese, english);
}

// Gives an empty string for a column that columnNames does not hold. The name is not escaped here;
// callers pass it through Text.
std::string NameOf(const HtmlReportInput& in, long column) {
    const auto name = in.run->columnNames.find(column);
    return name == in.run->columnNames.end() ? std::string() : name->second;
}

// The column as the summary and the list show it: blank for a whole record
// or the whole file.
std::string ColumnText(const ErrorEntry& e) {
    return e.Scope() == ErrorScope::kCell ? std::to_string(e.column) : std::string();
}

// One line of the summary. Column 0 stands for entries that are not a cell's; first points into
// the run's error vector, so a group must not outlive it.
struct ColumnCode {
    long column;
    std::string code;
    long count = 0;
    const ErrorEntry* first = nullptr;
};

std::vector<ColumnCode> ByColumnAndCode(const std::vector<ErrorEntry>& errors) {
    std::map<std::pair<long, std::string>, ColumnCode> groups;
    for (const ErrorEntry& e : errors) {
        // Entries of arguments, files and whole records share column 0, so one code among them
        // makes one group whatever number e.column holds.
        const long column = e.Scope() == ErrorScope::kCell ? e.column : 0;
        ColumnCode& group = groups[{column, e.code}];
        if (group.count++ == 0) {
            group.column = column;
            group.code = e.code;
            group.first = &e;
        }
    }
    // The map orders the groups by column and then code, and the stable sort keeps that order
    // among equal counts: counts of 2, 5 and 2 for columns 0, 3 and 6 come out as columns 3, 0, 6.
    std::vector<ColumnCode> sorted;
    sorted.reserve(groups.size());
    for (auto& [key, group] : groups)
        sorted.push_back(std::move(group));
    // The largest groups first: a mistake made in every record leads.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ColumnCode& a, const ColumnCode& b) { return a.count > b.count; });
    return sorted;
}

// A cell error is one record's: "in 3334 records" says how widespread the
// mistake is. Other groups count their entries.
std::string CountText(const HtmlReportInput& in, const ColumnCode& group) {
    const std::string n = std::to_string(group.count);
    if (in.language == Language::kJapanese)
        return n + (group.column > 0 ? " レコード" : " 件");
    if (group.column > 0)
        return n + (group.count == 1 ? " record" : " records");
    return n + (group.count == 1 ? " entry" : " entries");
}

void WriteValue(const ErrorEntry& e, HtmlOut& out) {
    if (!e.value)
        return;
    // MarkedHtml returns finished markup, so it goes out unescaped; Text would show its tags as
    // characters.
    if (e.code == RefusedCharacters::kCode)
        out << RefusedCharacters::MarkedHtml(*e.value);
    else
        out.Text(*e.value);
}

// Writes seven cells in the order of the heading in WriteList, the same order in which the page's
// script builds the rows of a paged list. The script filters an unpaged list by data-codes and
// data-col, where 0 means no cell.
void WriteRow(const HtmlReportInput& in, const ErrorEntry& e, HtmlOut& out) {
    out << "<tr data-codes=\"";
    out.Text(e.code) << "\" data-col=\"" << (e.Scope() == ErrorScope::kCell ? e.column : 0L)
                     << "\"><td>";
    if (e.InRecord())
        out << e.row;
    out << "</td><td>";
    if (e.line > 0)
        out << e.line;
    out << "</td><td>" << ColumnText(e) << "</td><td>";
    out.Text(e.Scope() == ErrorScope::kCell ? NameOf(in, e.column) : e.option) << "</td><td>";
    WriteValue(e, out);
    out << "</td><td class=\"c\">";
    out.Text(e.code) << "</td><td>";
    out.Text(e.message);
    if (!e.hint.empty()) {
        out << "<span class=\"hint\">";
        out.Text(e.hint) << "</span>";
    }
    out << "</td></tr>\n";
}

// Index of a text in a table of distinct texts, added when new.
long IndexOf(std::map<std::string, long>& index, nlohmann::json& table, const std::string& text) {
    // The size is taken before the insertion, so a new text gets the next free position. That is
    // also its place in the table as long as both start empty and grow together: A, B, A give 0,
    // 1, 0 and a table of two.
    const auto [slot, added] = index.emplace(text, static_cast<long>(index.size()));
    if (added)
        table.push_back(text);
    return slot->second;
}

// Every error as six numbers, the texts once each: 100 000 errors of a few
// distinct values make a block of about 2 MB.
void WriteData(const HtmlReportInput& in, HtmlOut& out) {
    nlohmann::json data;
    data["n"] = kDataFields;
    data["page"] = HtmlReport::kListPage;
    data["printAll"] = HtmlReport::kWholeList;
    data["pageText"] = Say(in, "%1 / %2 ページ（%3 件）", "page %1 of %2 (%3 errors)");
    data["codes"] = nlohmann::json::array();
    data["messages"] = nlohmann::json::array();
    data["values"] = nlohmann::json::array();
    data["hints"] = nlohmann::json::array();
    nlohmann::json names = nlohmann::json::object();
    for (const auto& [column, name] : in.run->columnNames)
        names[std::to_string(column)] = name;
    data["names"] = std::move(names);
    std::map<std::string, long> codes;
    std::map<std::string, long> values;
    std::map<std::string, long> hints;
    std::vector<long> numbers;
    numbers.reserve(in.run->errors.size() * static_cast<size_t>(kDataFields));
    for (const ErrorEntry& e : in.run->errors) {
        // A growing index means a code seen for the first time; its message is added at the same
        // moment, so codes and messages share one position. The message of that first entry then
        // serves all entries of the code.
        const size_t before = codes.size();
        const long code = IndexOf(codes, data["codes"], e.code);
        if (codes.size() != before)
            data["messages"].push_back(e.message);
        numbers.push_back(e.InRecord() ? e.row : 0);
        numbers.push_back(e.line);
        numbers.push_back(e.Scope() == ErrorScope::kCell ? e.column : 0);
        numbers.push_back(code);
        numbers.push_back(e.value ? IndexOf(values, data["values"], *e.value) : -1);
        numbers.push_back(e.hint.empty() ? -1 : IndexOf(hints, data["hints"], e.hint));
    }
    data["e"] = std::move(numbers);
    // Compact output with UTF-8 kept as it is. Invalid bytes become U+FFFD, where the default
    // handler would throw.
    std::string text = data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Inside a script element no "</" may appear; only strings hold a "<".
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text)
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    out << "<script type=\"application/json\" id=\"list-data\">" << safe << "</script>\n";
}

}  // namespace

void HtmlErrorList::WriteColumnSummary(const HtmlReportInput& in, HtmlOut& out) {
    if (in.run->errors.empty())
        return;
    out << "<h2>" << Say(in, "列とコード別のエラー", "Errors by column and code") << "</h2>\n"
        << "<table class=\"bycol\">\n<thead><tr><th>" << Say(in, "列", "column") << "</th><th>"
        << Say(in, "コード", "code") << "</th><th>" << Say(in, "件数", "count") << "</th><th>"
        << Say(in, "メッセージ", "message") << "</th></tr></thead>\n<tbody>\n";
    for (const ColumnCode& group : ByColumnAndCode(in.run->errors)) {
        const std::string name = group.column > 0 ? NameOf(in, group.column) : "";
        out << "<tr><td>";
        if (group.column > 0) {
            out << Say(in, "列 ", "column ") << group.column;
            if (!name.empty())
                out.Text(" " + name);
        } else {
            out << Say(in, "（レコード全体・ファイル・引数）", "(whole records, file, arguments)");
        }
        // The script reads this fragment and sets the filter from it. An empty column leaves the
        // column filter open, so a group of column 0 links to all entries of its code.
        out << "</td><td><a href=\"#code=";
        out.Text(group.code) << "&amp;column="
                             << (group.column > 0 ? std::to_string(group.column) : "")
                             << "\"><code>";
        out.Text(group.code) << "</code></a></td><td class=\"n\">" << CountText(in, group)
                             << "</td><td>";
        out.Text(group.first->message) << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void HtmlErrorList::WriteList(const HtmlReportInput& in, HtmlOut& out) {
    const std::vector<ErrorEntry>& errors = in.run->errors;
    if (errors.empty())
        return;
    const bool paged = errors.size() > HtmlReport::kWholeList;
    out << "<h2>" << Say(in, "エラーの一覧", "List of errors") << "</h2>\n";
    if (paged)
        out << "<p>"
            << (in.language == Language::kJapanese
                    ? std::to_string(errors.size()) + " 件のエラーを " +
                          std::to_string(HtmlReport::kListPage) +
                          " 件ずつのページで示します。印刷すると、コードや列で絞り込んだエラーが " +
                          std::to_string(HtmlReport::kWholeList) +
                          " 件以下なら全件を、それより多ければ表示中のページを印刷します（列とコー"
                          "ド別の集計はすべてのエラーを含みます）。"
                    : std::to_string(errors.size()) + " errors, in pages of " +
                          std::to_string(HtmlReport::kListPage) +
                          "; printing prints every error of the filter by code or column when "
                          "there are at most " +
                          std::to_string(HtmlReport::kWholeList) +
                          ", else the page shown (the summary by column and code covers every "
                          "error).")
            << "</p>\n<div id=\"pager\" hidden><button id=\"p-prev\" type=\"button\">"
            << Say(in, "前へ", "previous") << "</button><span id=\"p-text\"></span>"
            << "<button id=\"p-next\" type=\"button\">" << Say(in, "次へ", "next")
            << "</button></div>\n";
    out << "<table class=\"list\">\n<thead><tr><th>" << Say(in, "レコード", "record") << "</th><th>"
        << Say(in, "行", "line") << "</th><th>" << Say(in, "列", "column") << "</th><th>"
        << Say(in, "名前", "name") << "</th><th>" << Say(in, "値", "value") << "</th><th>"
        << Say(in, "コード", "code") << "</th><th>" << Say(in, "メッセージ", "message")
        << "</th></tr></thead>\n<tbody id=\"list-body\">\n";
    // The first page is plain rows, readable without the script, which otherwise clears the body
    // and fills it from the data block. The loop indexes kListPage entries of a paged list, so
    // kListPage must not exceed kWholeList.
    const size_t shown = paged ? HtmlReport::kListPage : errors.size();
    for (size_t i = 0; i < shown; ++i)
        WriteRow(in, errors[i], out);
    out << "</tbody>\n</table>\n";
    if (paged)
        WriteData(in, out);
}

}  // namespace tovrel::cli
