/*
 * Builds the HTML report of one run, from the document head to the script at its end. Page's
 * constructor sorts the run's errors into a list of general ones and a map by record and column,
 * and Write then sends the sections in order, from the summary through the grid of records to the
 * full list. The grid shows at most kGridRecords records and says of the stretches between them
 * whether they are free of errors, unchecked or unlisted. The script finds its elements by the
 * ids, classes and data attributes written here, so markup, style and script have to change
 * together.
 */
#include "HtmlReport.h"

#include <map>
#include <random>
#include <set>

#include "HtmlErrorList.h"
#include "HtmlOut.h"
#include "HtmlText.h"
#include "RefusedCharacters.h"
#include "RunDetails.h"

namespace tovrel::cli {

namespace {

using CellErrors = std::map<long, std::vector<const ErrorEntry*>>;  // column -> errors

// The classes are those the methods below and the script set. The grid's column heads and record
// headings are sticky, with the corner cell above both by z-index. In print the grid, filter and
// pager are hidden and the print-only note appears. The first three columns of the list are
// addressed by position, so their order matters.
const char* const kStyle = R"(
body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}
table{border-collapse:collapse}
th,td{border:1px solid #bbb;padding:.25em .45em;vertical-align:top;text-align:left}
table.summary th{background:#f2f2f2;font-weight:normal}
td.n{text-align:right;white-space:nowrap}
.ok{color:#1a6b1a;font-weight:bold}.fail{color:#b00020;font-weight:bold}
p.stop{padding:.6em .8em;background:#fff3cd;border-left:6px solid #c77700;font-weight:bold}
ul.general{padding-left:1.2em}
ul.general li{margin:.3em 0;padding:.15em .4em;background:#ffd7d7;border-left:4px solid #d40000}
.where{font-weight:bold}
.scroll{overflow-x:auto;max-width:100%}
table.grid thead th{background:#f2f2f2;position:sticky;top:0;font-weight:normal}
table.grid thead th .col{font-weight:bold}
table.grid thead th.ecol{background:#ffe5e5}
table.grid tbody th{background:#f7f7f7;text-align:right;max-width:16em}
table.grid tbody th .msg,table.grid tbody th .cols{text-align:left;font-weight:normal}
table.grid tbody th,table.grid thead th:first-child{position:sticky;left:0;z-index:1}
table.grid thead th:first-child{z-index:2}
table.grid td{max-width:22em;white-space:pre-wrap;overflow-wrap:anywhere}
table.grid td.err{min-width:12em}
td.err,th.err{background:#ffd7d7;outline:2px solid #d40000;outline-offset:-2px}
.msg{display:block;margin-top:.3em;font-size:.85em;color:#8a0000;white-space:normal}
.msg code{font-weight:bold}
.line,.cols{display:block;font-size:.8em;color:#555;white-space:nowrap}
.cols{color:#8a0000}
mark{background:#ffb000;outline:1px solid #8a0000}
.hint{display:block;font-size:.85em;color:#064f8c;white-space:normal}
tr.gap td{background:#f4f8f4;color:#555;font-style:italic}
tr.gap.unchecked td{background:#fff3cd;color:#6b4400;font-weight:bold}
.empty{color:#888;font-style:italic;white-space:nowrap}
#filter{margin:.6em 0}#filter select{margin-right:1em}
table.list td{overflow-wrap:anywhere;max-width:28em}
table.list td:nth-child(-n+3),table.list td.c{white-space:nowrap;overflow-wrap:normal}
#pager button{margin:0 .3em}
.print-only{display:none}
@media print{@page{size:A4;margin:12mm}
#filter,#pager,.grid-part{display:none!important}.print-only{display:block}
body{margin:0;font-size:9pt}table.list{font-size:8pt;width:100%}
table.list thead{display:table-header-group}table.list tr{break-inside:avoid}}
)";

// Filtering by code and column, and paging a long list; the page is
// complete without it. The filter can be given in the address:
// report.html#code=HCD6034E&column=6; a value that is not a valid escape
// there is ignored. Values go into the page as text, never as markup.
const char* const kScript = R"(
(function(){
var bar=document.getElementById('filter');if(!bar)return;bar.hidden=false;
var code=document.getElementById('f-code'),col=document.getElementById('f-col'),
count=document.getElementById('f-count');
function has(list,v){return !v||(' '+list+' ').indexOf(' '+v+' ')>=0;}
function match(el,c,k){return has(el.getAttribute('data-codes'),c)&&has(el.getAttribute('data-col'),k);}
var dataEl=document.getElementById('list-data'),D=dataEl?JSON.parse(dataEl.textContent):null;
var body=document.getElementById('list-body'),pager=document.getElementById('pager'),page=0,sel=[];
function cell(tr,t){var td=document.createElement('td');td.textContent=t;tr.appendChild(td);return td;}
function renderList(all){
if(!D)return;var per=D.page,e=D.e,n=D.n,from=all?0:page*per,to=all?sel.length:Math.min(sel.length,from+per);
body.textContent='';
for(var i=from;i<to;i++){var b=sel[i]*n,tr=document.createElement('tr');
cell(tr,e[b]>0&&e[b]!==99999?e[b]:'');cell(tr,e[b+1]||'');cell(tr,e[b+2]||'');
cell(tr,D.names[e[b+2]]||'');var v=cell(tr,e[b+4]>=0?D.values[e[b+4]]:'');
var m=cell(tr,D.codes[e[b+3]]);m.className='c';
var t=cell(tr,D.messages[e[b+3]]);if(e[b+5]>=0){var h=document.createElement('span');
h.className='hint';h.textContent=D.hints[e[b+5]];t.appendChild(h);}body.appendChild(tr);}
var pages=Math.max(1,Math.ceil(sel.length/per));
document.getElementById('p-text').textContent=D.pageText.replace('%1',page+1).replace('%2',pages)
.replace('%3',sel.length);
document.getElementById('p-prev').disabled=page<=0;document.getElementById('p-next').disabled=page>=pages-1;}
function filterList(c,k){if(!D)return;sel=[];var e=D.e,n=D.n;
for(var i=0;i*n<e.length;i++){var b=i*n;if((!c||D.codes[e[b+3]]===c)&&(!k||String(e[b+2])===k))sel.push(i);}
page=0;renderList();}
if(D){pager.hidden=false;
window.addEventListener('beforeprint',function(){if(sel.length<=D.printAll)renderList(true);});
window.addEventListener('afterprint',function(){renderList(false);});
document.getElementById('p-prev').addEventListener('click',function(){page--;renderList();});
document.getElementById('p-next').addEventListener('click',function(){page++;renderList();});}
function apply(){
var c=code.value,k=col.value,shown=0,keep={};
document.querySelectorAll('tr.rec').forEach(function(r){
var ok=false;r.querySelectorAll('.err').forEach(function(e){if(match(e,c,k)){ok=true;
var d=e.getAttribute('data-col');if(d)keep[d]=1;}});
r.hidden=!ok;if(ok)shown++;});
var ctx={};document.querySelectorAll('table.grid thead th.ctx').forEach(function(th){
ctx[th.getAttribute('data-c')]=1;});
document.querySelectorAll('table.grid [data-c]').forEach(function(el){var d=el.getAttribute('data-c');
el.hidden=!!(c||k)&&!ctx[d]&&!keep[d];});
document.querySelectorAll('tr.gap').forEach(function(r){r.hidden=!!(c||k);});
document.querySelectorAll('ul.general li').forEach(function(li){li.hidden=!match(li,c,k);});
if(!D)document.querySelectorAll('#list-body tr').forEach(function(r){r.hidden=!match(r,c,k);});
filterList(c,k);
count.textContent=(c||k)?bar.getAttribute('data-shown').replace('%1',shown):'';
try{history.replaceState(null,'',(c||k)?'#code='+c+'&column='+k:location.pathname);}catch(e){}
}
function dec(v){try{return decodeURIComponent(v||'');}catch(e){return '';}}
function fromAddress(){var h=location.hash.replace(/^#/,'').split('&');code.value='';col.value='';
h.forEach(function(p){var kv=p.split('=');
if(kv[0]==='code')code.value=dec(kv[1]);
if(kv[0]==='column')col.value=dec(kv[1]);});}
fromAddress();
code.addEventListener('change',apply);col.addEventListener('change',apply);
window.addEventListener('hashchange',function(){fromAddress();apply();});apply();
})();
)";

// A fresh nonce per page: only the page's own script may run, whatever a
// value might smuggle in past the escaping.
std::string Nonce() {
    std::random_device device;
    std::string nonce;
    static const char kDigits[] = "0123456789abcdef";
    // 32 hex digits make 128 bits. The policy in the page's head and the script element must carry
    // the same value, so it is made once per page and handed to Write.
    for (int i = 0; i < 32; ++i)
        nonce += kDigits[device() % 16];
    return nonce;
}

std::string Esc(std::string_view text) {
    return HtmlText::Escape(text);
}

// Returns finished HTML with code, message and hint escaped, so callers write it without Text. An
// empty message or hint leaves out its part, tags included.
std::string CodeAndMessage(const ErrorEntry& e) {
    std::string text = "<code>" + Esc(e.code) + "</code>";
    if (!e.message.empty())
        text += " " + Esc(e.message);
    if (!e.hint.empty())
        text += "<span class=\"hint\">" + Esc(e.hint) + "</span>";
    return text;
}

// Writes one page for one run. It holds references to the input, the run and the stream and
// pointers to the run's entries, so these must outlive it and the error vector must not change
// meanwhile. in.run must not be null.
class Page {
public:
    Page(const HtmlReportInput& in, HtmlOut& out) : in_(in), run_(*in.run), out_(out) {
        for (const ErrorEntry& e : run_.errors) {
            // An error of a whole record, with column 0, goes to both places: it is listed among
            // the general errors and marks the heading of its record in the grid. A record's error
            // with a column goes to the grid alone, an entry outside any record to the general
            // list alone.
            if (!e.InRecord() || e.column == 0)
                general_.push_back(&e);
            if (e.InRecord())
                records_[e.row][e.column].push_back(&e);
        }
        // The grid never says "no errors" past a record it shows.
        recordCount_ = static_cast<long>(run_.records);
        if (!records_.empty() && records_.rbegin()->first > recordCount_)
            recordCount_ = records_.rbegin()->first;
    }

    void Write(const std::string& nonce);

private:
    const char* Say(const char* japanese, const char* english) const {
        return cli::Say(in_.language, japanese, english);
    }
    std::string Range(long first, long last) const {
        return RunDetails::RecordRange(in_.language, first, last);
    }
    std::string Where(const ErrorEntry& e) const;
    // "（様式は 224 列）" beside a record's width; empty when not known.
    std::string FormWidth() const {
        const long form = run_.columns.ColumnCount();
        if (form <= 0)
            return "";
        return in_.language == Language::kJapanese ? "（様式は " + std::to_string(form) + " 列）"
                                                   : " (the form has " + std::to_string(form) + ")";
    }
    void WriteSummary();
    void WriteCodes();
    void WriteGeneral();
    void WriteFilter(const std::set<long>& columns);
    void WriteGapRow(long first, long last, const char* kind, const char* text, size_t width);
    void WriteGap(long first, long last, size_t width);
    std::string CellValue(const std::vector<std::string>* cells, long column,
                          bool markRefused) const;
    void WriteRecord(long row, const CellErrors& errors, const std::vector<long>& columns);
    std::vector<long> GridColumns(std::set<long>& errorColumns) const;
    void WriteGridHead(const std::vector<long>& columns, const std::set<long>& errorColumns);
    void WriteGrid();

    const HtmlReportInput& in_;
    const RunReport& run_;
    HtmlOut& out_;
    std::vector<const ErrorEntry*> general_;
    // Record number to column to entries, with column 0 for the whole record; WriteGrid relies on
    // the ascending records to work out the gaps between them.
    std::map<long, CellErrors> records_;
    long recordCount_ = 0;
};

// Returns HTML: the option is the one outside text in it and is escaped here, since WriteGeneral
// writes the result as it is. What is neither an argument's nor a file's is taken as an error of a
// whole record, which holds for the record entries in general_.
std::string Page::Where(const ErrorEntry& e) const {
    if (e.Scope() == ErrorScope::kArgument)
        return Say("引数 ", "argument ") + std::to_string(e.column) +
               (e.option.empty() ? "" : " (" + Esc(e.option) + ")");
    if (e.Scope() == ErrorScope::kFile)
        return e.column == 0 ? Say("ファイル全体", "the whole file")
                             : Say("ファイルの列 ", "the file, column ") + std::to_string(e.column);
    std::string where = Range(e.row, e.row) + Say("（レコード全体）", " (the whole record)");
    if (e.line > 0)
        where += Say("、", ", ") + std::string(Say("", "line ")) + std::to_string(e.line) +
                 Say(" 行目", "");
    return where;
}

void Page::WriteSummary() {
    out_ << "<table class=\"summary\">\n";
    const auto row = [this](const char* name, const std::string& value) {
        out_ << "<tr><th>" << name << "</th><td>";
        out_.Text(value) << "</td></tr>\n";
    };
    row(Say("処理", "operation"), in_.operation);
    row(Say("種類", "kind"), in_.kind);
    row(Say("様式のバージョン", "form version"), in_.formVersion);
    row(Say("ファイル", "file"), in_.file);
    row(Say("定義フォルダ", "definitions"), in_.definitions);
    row(Say("レコード数", "records"), std::to_string(run_.records));
    row(Say("チェックしたレコード", "records checked"), std::to_string(run_.checked));
    out_ << "<tr><th>" << Say("結果", "result") << "</th><td class=\""
         << (in_.failed ? "fail" : "ok") << "\">";
    out_.Text(in_.result) << "</td></tr>\n</table>\n";
    if (!in_.stop.empty()) {
        out_ << "<p class=\"stop\">";
        out_.Text(in_.stop) << "</p>\n";
    }
}

void Page::WriteCodes() {
    if (run_.errors.empty())
        return;
    // The map puts the codes in order, unlike the summary by column, where the largest groups
    // lead. The pointer is replaced at each entry, so a code's message is that of its last entry;
    // a slot exists only once an entry has set it, so it is not null below.
    std::map<std::string, std::pair<long, const ErrorEntry*>> byCode;
    for (const ErrorEntry& e : run_.errors) {
        auto& slot = byCode[e.code];
        ++slot.first;
        slot.second = &e;
    }
    out_ << "<h2>" << Say("コード別のエラー", "Errors by code")
         << "</h2>\n<table class=\"codes\">\n"
         << "<thead><tr><th>" << Say("コード", "code") << "</th><th>" << Say("件数", "count")
         << "</th><th>" << Say("メッセージ", "message") << "</th></tr></thead>\n<tbody>\n";
    for (const auto& [code, slot] : byCode) {
        out_ << "<tr><td><code>";
        out_.Text(code) << "</code></td><td class=\"n\">" << slot.first << "</td><td>";
        out_.Text(slot.second->message) << "</td></tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
}

void Page::WriteGeneral() {
    if (general_.empty())
        return;
    out_ << "<h2>"
         << Say("ファイル全体・レコード全体・引数のエラー",
                "Errors of the whole file, of whole records and of the arguments")
         << "</h2>\n<ul class=\"general\">\n";
    for (const ErrorEntry* e : general_)
        out_ << "<li class=\"err\" data-codes=\"" << Esc(e->code) << "\" data-col=\"" << e->column
             << "\"><span class=\"where\">" << Where(*e) << "</span>: " << CodeAndMessage(*e)
             << "</li>\n";
    out_ << "</ul>\n";
}

// The box stays hidden until the script shows it, as it does nothing without one. The codes come
// from all errors of the run, not just those in the grid, because the script filters the list too.
void Page::WriteFilter(const std::set<long>& columns) {
    std::set<std::string> codes;
    for (const ErrorEntry& e : run_.errors)
        codes.insert(e.code);
    out_ << "<div id=\"filter\" hidden data-shown=\""
         << Say("%1 レコードを表示", "%1 records shown") << "\"><label>" << Say("コード", "code")
         << " <select id=\"f-code\"><option value=\"\">" << Say("すべて", "all") << "</option>";
    for (const std::string& code : codes) {
        // An option without a value attribute has its text as its value, so the script gets the
        // bare code. A column needs a value of its own because its text may also hold the name.
        out_ << "<option>";
        out_.Text(code) << "</option>";
    }
    out_ << "</select></label><label>" << Say("列", "column")
         << " <select id=\"f-col\"><option value=\"\">" << Say("すべて", "all") << "</option>";
    for (const long column : columns) {
        out_ << "<option value=\"" << column << "\">" << column;
        const auto name = run_.columnNames.find(column);
        if (name != run_.columnNames.end())
            out_.Text(" " + name->second);
        out_ << "</option>";
    }
    out_ << "</select></label><span id=\"f-count\"></span></div>\n";
}

void Page::WriteGapRow(long first, long last, const char* kind, const char* text, size_t width) {
    // Callers may pass an empty range, as between neighbouring records or after clipping, and get
    // no row.
    if (first > last)
        return;
    // The span is one more than the columns, for the record heading. kind is appended to the class
    // name and brings its own leading blank; text is not escaped, so it must be fixed wording.
    out_ << "<tr class=\"gap" << kind << "\"><td colspan=\"" << static_cast<long>(width + 1)
         << "\">" << Range(first, last) << text << "</td></tr>\n";
}

// Records between those shown: free of errors only where they were checked
// and their errors listed.
void Page::WriteGap(long first, long last, size_t width) {
    const RunStop& stop = run_.stop;
    const char* clean = Say(": エラーなし", ": no errors");
    const char* unchecked = Say(": チェックしていません", ": not checked");
    switch (stop.reason) {
        case StopReason::kArguments:
        case StopReason::kFile:
        case StopReason::kSetUp:
            WriteGapRow(first, last, " unchecked", unchecked, width);
            return;
        // The first run_.checked records count as the checked ones. With 50 checked, a gap of 41
        // to 60 becomes 41 to 50 without errors and 51 to 60 not checked; a gap wholly on one side
        // leaves the other range empty.
        case StopReason::kCancelled: {
            const auto checked = static_cast<long>(run_.checked);
            WriteGapRow(first, std::min(last, checked), "", clean, width);
            WriteGapRow(std::max(first, checked + 1), last, " unchecked", unchecked, width);
            return;
        }
        // Records before lastListed count as free of errors, those after it as unlisted, and
        // lastListed itself falls in neither range. With lastListed 5, a gap of 1 to 4 has no
        // errors and one of 6 to 10 is marked as not listed.
        case StopReason::kCapped:
            WriteGapRow(first, std::min(last, stop.lastListed - 1), "", clean, width);
            WriteGapRow(std::max(first, stop.lastListed + 1), last, " unchecked",
                        Say(": エラーが一覧にありません（一覧の打ち切り）",
                            ": errors not listed (the list was cut)"),
                        width);
            return;
        case StopReason::kNone:
            WriteGapRow(first, last, "", clean, width);
            return;
    }
}

std::string Messages(const std::vector<const ErrorEntry*>& errors) {
    std::string text;
    for (const ErrorEntry* e : errors)
        text += "<span class=\"msg\">" + CodeAndMessage(*e) + "</span>";
    return text;
}

// Codes separated by blanks, as the script's has() expects: it pads both the list and the wanted
// code with blanks so that only a whole code matches.
std::string CodeList(const std::vector<const ErrorEntry*>& errors) {
    std::string list;
    for (const ErrorEntry* e : errors)
        list += (list.empty() ? "" : " ") + Esc(e->code);
    return list;
}

std::string Page::CellValue(const std::vector<std::string>* cells, long column,
                            bool markRefused) const {
    // Returns HTML. Without the CSV the cell stays empty, as the text above the grid explains. A
    // column past the record's width and an empty value get different notes, so a short record can
    // be told from a blank cell.
    if (!run_.csv)
        return "";
    if (cells == nullptr || static_cast<size_t>(column) > cells->size())
        return std::string("<span class=\"empty\">") +
               Say("（この列はありません）", "(no such column)") + "</span>";
    // Columns count from 1 and the vector from 0, so column 3 is at index 2; column must be 1 or
    // more.
    const std::string& value = (*cells)[static_cast<size_t>(column - 1)];
    if (value.empty())
        return std::string("<span class=\"empty\">") + Say("（空）", "(empty)") + "</span>";
    return markRefused ? RefusedCharacters::MarkedHtml(value) : Esc(value);
}

void Page::WriteRecord(long row, const CellErrors& errors, const std::vector<long>& columns) {
    // cells is null without a CSV, so further down a cells pointer that is not null also proves
    // that run_.csv can be used.
    const std::vector<std::string>* cells = run_.csv ? run_.csv->Cells(row) : nullptr;
    out_ << "<tr class=\"rec\" id=\"r" << row << "\">";
    const auto whole = errors.find(0);
    std::string heading = std::to_string(row);
    const long line = run_.csv ? run_.csv->LineOf(row) : 0;
    if (line > 0)
        heading += std::string("<span class=\"line\">") + Say("", "line ") + std::to_string(line) +
                   Say(" 行目", "") + "</span>";
    // The columns of the record's errors, in the heading that never scrolls
    // away: an error off-screen on a wide form still shows here.
    std::string errorColumns;
    // Errors in columns 0, 3 and 6 give "3, 6"; column 0 is the whole record and has its messages
    // in the heading.
    for (const auto& [column, list] : errors)
        if (column > 0)
            errorColumns += (errorColumns.empty() ? "" : ", ") + std::to_string(column);
    if (!errorColumns.empty())
        heading +=
            std::string("<span class=\"cols\">") + Say("列 ", "col. ") + errorColumns + "</span>";
    if (whole != errors.end()) {
        out_ << "<th class=\"err\" data-col=\"0\" data-codes=\"" << CodeList(whole->second) << "\">"
             << heading << Messages(whole->second);
        if (cells != nullptr)  // a record of the wrong length says how long it is
            out_ << "<span class=\"msg\">" << static_cast<long>(run_.csv->Width(row))
                 << Say(" 列のレコードです", " columns in this record") << FormWidth() << "</span>";
        out_ << "</th>";
    } else {
        out_ << "<th>" << heading << "</th>";
    }
    // data-c names the column of a cell, so that the script can hide whole columns. data-col and
    // data-codes stand only on cells with errors and are what the chosen filter is compared with.
    for (const long column : columns) {
        const auto found = errors.find(column);
        if (found == errors.end()) {
            out_ << "<td data-c=\"" << column << "\">" << CellValue(cells, column, false)
                 << "</td>";
            continue;
        }
        bool refused = false;
        for (const ErrorEntry* e : found->second)
            refused = refused || e->code == RefusedCharacters::kCode;
        out_ << "<td class=\"err\" data-c=\"" << column << "\" data-col=\"" << column
             << "\" data-codes=\"" << CodeList(found->second) << "\">"
             << CellValue(cells, column, refused) << Messages(found->second) << "</td>";
    }
    out_ << "</tr>\n";
}

// The context columns first, then the columns with errors and their
// partners in column order.
std::vector<long> Page::GridColumns(std::set<long>& errorColumns) const {
    // Fills errorColumns for WriteGridHead as well as for the result. Only the records the grid
    // will show are counted, with the same limit as in WriteGrid, so a column whose errors all lie
    // in later records is not added for them.
    size_t shownRecords = 0;
    for (const auto& [row, cells] : records_) {
        if (++shownRecords > HtmlReport::kGridRecords)
            break;
        for (const auto& [column, list] : cells)
            if (column > 0)
                errorColumns.insert(column);
    }
    // With context columns 1 and 5, and 3, 4 and 5 returned by WithPartners, the result is 1, 5,
    // 3, 4: a context column with an error keeps its place and does not appear twice.
    std::vector<long> columns = in_.contextColumns;
    const std::set<long> context(columns.begin(), columns.end());
    for (const long column : run_.columns.WithPartners(errorColumns))
        if (context.count(column) == 0)
            columns.push_back(column);
    return columns;
}

void Page::WriteGridHead(const std::vector<long>& columns, const std::set<long>& errorColumns) {
    const std::set<long> context(in_.contextColumns.begin(), in_.contextColumns.end());
    out_ << "<div class=\"scroll\"><table class=\"grid\">\n<thead><tr><th>"
         << Say("レコード", "record") << "</th>";
    for (const long column : columns) {
        const bool ctx = context.count(column) != 0;
        const bool err = errorColumns.count(column) != 0;
        out_ << "<th data-c=\"" << column << "\"";
        // The script keeps columns of class ctx visible under any filter, and ecol colours the
        // head of a column with errors. A context column with errors gets both; a mere partner
        // gets no class attribute.
        if (ctx || err)
            out_ << " class=\"" << (ctx ? "ctx" : "") << (ctx && err ? " " : "")
                 << (err ? "ecol" : "") << "\"";
        out_ << "><span class=\"col\">" << column << "</span>";
        const auto name = run_.columnNames.find(column);
        if (name != run_.columnNames.end())
            out_ << "<br>" << Esc(name->second);
        out_ << "</th>";
    }
    out_ << "</tr></thead>\n<tbody>\n";
}

void Page::WriteGrid() {
    if (records_.empty())
        return;  // nothing below the heading would be a record of its own
    std::set<long> errorColumns;
    const std::vector<long> columns = GridColumns(errorColumns);
    out_ << "<div class=\"grid-part\">\n<h2>" << Say("エラーのあるレコード", "Records with errors")
         << "</h2>\n<p>";
    // After a cut list the count covers only records with listed errors, and the sentence below is
    // worded to match.
    const bool capped = run_.stop.reason == StopReason::kCapped;
    if (in_.language == Language::kJapanese)
        out_ << recordCount_ << " レコード中 " << static_cast<long>(records_.size())
             << (capped ? " レコードに一覧のエラーがあります。" : " レコードにエラーがあります。")
             << "表には、証明書を示す列、エラーのある列と、それと一緒に"
                "チェックされる列を示します。エラーのあるセルには印を付け、コードとメッセージを添"
                "えています。各レコードの見出しにエラーのある列を示します。";
    else
        out_ << static_cast<long>(records_.size()) << " of " << recordCount_
             << (capped ? " records have listed errors." : " records have errors.")
             << " The grid shows the columns that say whose certificate a "
                "record is, the columns with errors and the columns checked together with them; "
                "every erroneous cell is marked and carries its codes and messages, and each "
                "record's heading names the columns of its errors.";
    if (!run_.csv)
        out_ << Say("CSV ファイルを読み直せなかったため、セルの値は示していません。",
                    " The CSV file could not be read again, so the cells show no values.");
    if (records_.size() > HtmlReport::kGridRecords)
        out_ << "<strong>"
             << (in_.language == Language::kJapanese
                     ? "表には最初の " + std::to_string(HtmlReport::kGridRecords) +
                           " レコードだけを示します。すべてのエラーは下の一覧にあります。"
                     : " The grid shows the first " + std::to_string(HtmlReport::kGridRecords) +
                           " records with errors; the list below has every error.")
             << "</strong>";
    out_ << "</p>\n";
    WriteGridHead(columns, errorColumns);
    // next is the first record no row accounts for yet. With errors in records 3 and 7 of 10, the
    // rows are a gap for 1 to 2, record 3, a gap for 4 to 6, record 7 and, after the loop, a gap
    // for 8 to 10.
    long next = 1;
    size_t shown = 0;
    for (const auto& [row, cells] : records_) {
        // True at the first record past the limit, when kGridRecords records have been written.
        // One row then stands for everything from next to the end, whatever its state, and next
        // moves past the last record so that the WriteGap after the loop writes nothing.
        if (shown++ == HtmlReport::kGridRecords) {
            WriteGapRow(next, recordCount_, " unchecked",
                        Say(": 表には示していません（下の一覧をご覧ください）",
                            ": not in the grid (see the list below)"),
                        columns.size());
            next = recordCount_ + 1;
            break;
        }
        WriteGap(next, row - 1, columns.size());
        WriteRecord(row, cells, columns);
        next = row + 1;
    }
    WriteGap(next, recordCount_, columns.size());
    out_ << "</tbody>\n</table></div>\n</div>\n";
}

void Page::Write(const std::string& nonce) {
    // The policy admits inline styles and scripts with this nonce and nothing else, so images,
    // fonts or other files added to the page would not load unless it is widened.
    out_ << "<!DOCTYPE html>\n<html lang=\"" << Say("ja", "en") << "\">\n<head>\n"
         << "<meta charset=\"utf-8\">\n<meta name=\"generator\" content=\"tovrel " << TOVREL_VERSION
         << "\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'nonce-"
         << nonce
         << "'\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>tovrel "
         << Esc(in_.operation) << ": " << Esc(in_.file) << " \u2014 " << Esc(in_.result)
         << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>tovrel "
         << Esc(in_.operation) << ": " << Esc(in_.file) << "</h1>\n";
    WriteSummary();
    // An empty error list alone does not prove a full check, since a run may stop or fail without
    // an entry; all three conditions are needed for this sentence to be true.
    if (run_.errors.empty() && run_.stop.reason == StopReason::kNone && !in_.failed)
        out_ << "<p class=\"ok\">"
             << Say("すべてのレコードをチェックしました。エラーはありません。",
                    "Every record was checked; none has an error.")
             << "</p>\n";
    WriteCodes();
    HtmlErrorList::WriteColumnSummary(in_, out_);
    WriteGeneral();
    if (!run_.errors.empty()) {
        // Only cell errors offer a column to filter by, as column 0 means a whole record. Without
        // errors no filter box is written, and the script ends at once when it does not find one.
        std::set<long> columns;
        for (const ErrorEntry& e : run_.errors)
            if (e.InRecord() && e.column > 0)
                columns.insert(e.column);
        WriteFilter(columns);
    }
    // kStyle hides the grid in print and shows this note instead, so the condition is the one
    // under which WriteGrid writes a grid.
    if (!records_.empty())
        out_ << "<p class=\"print-only\">"
             << Say("レコードの表は印刷しません。すべてのエラーは下の一覧にあります。",
                    "The grid of records is not printed; the list below has every error.")
             << "</p>\n";
    WriteGrid();
    HtmlErrorList::WriteList(in_, out_);
    out_ << "<p class=\"empty\">";
    out_.Text(in_.written) << "</p>\n<script nonce=\"" << nonce << "\">" << kScript
                           << "</script>\n</body>\n</html>\n";
}

void WriteTo(const HtmlReportInput& in, HtmlOut& out) {
    // Page keeps references to the input and the run, so the empty run and the copied input live
    // here until the page is written. A null run thus gives a page without errors, and the
    // caller's input stays unchanged.
    const RunReport none;
    HtmlReportInput input = in;
    if (input.run == nullptr)
        input.run = &none;
    Page(input, out).Write(Nonce());
}

}  // namespace

void HtmlReport::Write(const HtmlReportInput& in, std::FILE* file) {
    // The stream's destructor hands the rest of its buffer to the file on return, so the caller
    // can check the file for errors only after this method has ended.
    HtmlOut out(file);
    WriteTo(in, out);
}

void HtmlReport::Write(const HtmlReportInput& in, std::string& page) {
    // The text is complete only on return, when the stream's destructor appends what is left.
    // Content already in page is kept in front.
    HtmlOut out(page);
    WriteTo(in, out);
}

}  // namespace tovrel::cli
