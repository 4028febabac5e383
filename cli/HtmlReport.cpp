#include "HtmlReport.h"

#include <random>
#include <set>

#include "HtmlText.h"

namespace tovrel::cli {

namespace {

constexpr long kArgumentRow = 99999;
// Columns always shown in the grid: the kind code and the grouping code say
// which certificate a record is.
constexpr long kContextColumns = 2;
// The page is handed to the stream in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

using CellErrors = std::map<long, std::vector<const ErrorEntry*>>;  // column -> errors

const char* const kStyle = R"(
body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}
table{border-collapse:collapse}
th,td{border:1px solid #bbb;padding:.25em .45em;vertical-align:top;text-align:left}
table.summary th{background:#f2f2f2;font-weight:normal}
td.n{text-align:right}
.ok{color:#1a6b1a;font-weight:bold}.fail{color:#b00020;font-weight:bold}
ul.general{padding-left:1.2em}
ul.general li{margin:.3em 0;padding:.15em .4em;background:#ffd7d7;border-left:4px solid #d40000}
.where{font-weight:bold}
.scroll{overflow-x:auto;max-width:100%}
table.grid thead th{background:#f2f2f2;position:sticky;top:0;font-weight:normal}
table.grid thead th .col{font-weight:bold}
table.grid tbody th{background:#f7f7f7;text-align:right;max-width:16em}
table.grid tbody th .msg{text-align:left;font-weight:normal}
table.grid tbody th,table.grid thead th:first-child{position:sticky;left:0;z-index:1}
table.grid thead th:first-child{z-index:2}
table.grid td{max-width:22em;white-space:pre-wrap;overflow-wrap:anywhere}
table.grid td.err{min-width:12em}
td.err,th.err{background:#ffd7d7;outline:2px solid #d40000;outline-offset:-2px}
.msg{display:block;margin-top:.3em;font-size:.85em;color:#8a0000;white-space:normal}
.msg code{font-weight:bold}
tr.gap td{background:#f4f8f4;color:#555;font-style:italic}
.empty{color:#888;font-style:italic;white-space:nowrap}
#filter{margin:.6em 0}#filter select{margin-right:1em}
@media print{#filter{display:none}.scroll{overflow:visible}
table.grid{font-size:8pt}table.grid th{position:static!important}}
)";

// Filtering by code and column; the page is complete without it. The filter
// can be given in the address: report.html#code=HCD6034E&column=6; a value
// that is not a valid escape there is ignored.
const char* const kScript = R"(
(function(){
var bar=document.getElementById('filter');if(!bar)return;bar.hidden=false;
var code=document.getElementById('f-code'),col=document.getElementById('f-col'),
count=document.getElementById('f-count');
function has(list,v){return !v||(' '+list+' ').indexOf(' '+v+' ')>=0;}
function match(el,c,k){return has(el.getAttribute('data-codes'),c)&&has(el.getAttribute('data-col'),k);}
function apply(){
var c=code.value,k=col.value,shown=0;
document.querySelectorAll('tr.rec').forEach(function(r){
var ok=false;r.querySelectorAll('.err').forEach(function(e){if(match(e,c,k))ok=true;});
r.hidden=!ok;if(ok)shown++;});
document.querySelectorAll('tr.gap').forEach(function(r){r.hidden=!!(c||k);});
document.querySelectorAll('ul.general li').forEach(function(li){li.hidden=!match(li,c,k);});
count.textContent=(c||k)?shown+' records shown':'';
try{history.replaceState(null,'',(c||k)?'#code='+c+'&column='+k:location.pathname);}catch(e){}
}
function dec(v){try{return decodeURIComponent(v||'');}catch(e){return '';}}
var h=location.hash.replace(/^#/,'').split('&');
h.forEach(function(p){var kv=p.split('=');
if(kv[0]==='code')code.value=dec(kv[1]);
if(kv[0]==='column')col.value=dec(kv[1]);});
code.addEventListener('change',apply);col.addEventListener('change',apply);apply();
})();
)";

// A fresh nonce per page: only the page's own script may run, whatever a
// value might smuggle in past the escaping.
std::string Nonce() {
    std::random_device device;
    std::string nonce;
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        nonce += kDigits[device() % 16];
    return nonce;
}

std::string Esc(std::string_view text) {
    return HtmlText::Escape(text);
}

bool IsRecordRow(long row) {
    return row >= 1 && row != kArgumentRow;
}

class Out {
public:
    explicit Out(std::FILE* file) : file_(file) {}
    ~Out() { Flush(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    Out& operator<<(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kFlushSize)
            Flush();
        return *this;
    }
    Out& operator<<(long n) { return *this << std::string_view(std::to_string(n)); }

private:
    void Flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
};

std::string CodeAndMessage(const ErrorEntry& e) {
    std::string text = "<code>" + Esc(e.code) + "</code>";
    if (!e.message.empty())
        text += " " + Esc(e.message);
    return text;
}

std::string Where(const HtmlReportInput& in, const ErrorEntry& e) {
    if (e.row == kArgumentRow) {
        const auto name = in.argumentNames.find(e.column);
        return "argument " + std::to_string(e.column) +
               (name != in.argumentNames.end() ? " (" + Esc(name->second) + ")" : "");
    }
    if (e.row == 0)
        return e.column == 0 ? "the whole file" : "the file, column " + std::to_string(e.column);
    return "record " + std::to_string(e.row) + " (the whole record)";
}

void WriteSummary(const HtmlReportInput& in, Out& out) {
    out << "<table class=\"summary\">\n";
    const auto row = [&out](const char* name, const std::string& value) {
        out << "<tr><th>" << name << "</th><td>" << Esc(value) << "</td></tr>\n";
    };
    row("operation", in.operation);
    row("kind", in.kind);
    row("form version", in.formVersion);
    row("file", in.file);
    row("definitions", in.definitions);
    row("records", std::to_string(in.records));
    out << "<tr><th>result</th><td class=\"" << (in.failed ? "fail" : "ok") << "\">"
        << Esc(in.result) << "</td></tr>\n</table>\n";
}

void WriteCodes(const std::vector<ErrorEntry>& errors, Out& out) {
    if (errors.empty())
        return;
    std::map<std::string, std::pair<long, const ErrorEntry*>> byCode;
    for (const ErrorEntry& e : errors) {
        auto& slot = byCode[e.code];
        ++slot.first;
        slot.second = &e;
    }
    out << "<h2>Errors by code</h2>\n<table class=\"codes\">\n<thead><tr><th>code</th>"
           "<th>count</th><th>message</th></tr></thead>\n<tbody>\n";
    for (const auto& [code, slot] : byCode)
        out << "<tr><td><code>" << Esc(code) << "</code></td><td class=\"n\">" << slot.first
            << "</td><td>" << Esc(slot.second->message) << "</td></tr>\n";
    out << "</tbody>\n</table>\n";
}

void WriteGeneral(const HtmlReportInput& in, const std::vector<const ErrorEntry*>& general,
                  Out& out) {
    if (general.empty())
        return;
    out << "<h2>Errors of the whole file, of whole records and of the arguments</h2>\n"
           "<ul class=\"general\">\n";
    for (const ErrorEntry* e : general)
        out << "<li class=\"err\" data-codes=\"" << Esc(e->code) << "\" data-col=\"" << e->column
            << "\"><span class=\"where\">" << Where(in, *e) << "</span>: " << CodeAndMessage(*e)
            << "</li>\n";
    out << "</ul>\n";
}

void WriteFilter(const std::vector<ErrorEntry>& errors, const std::set<long>& columns, Out& out) {
    std::set<std::string> codes;
    for (const ErrorEntry& e : errors)
        codes.insert(e.code);
    out << "<div id=\"filter\" hidden><label>code <select id=\"f-code\"><option value=\"\">all"
           "</option>";
    for (const std::string& code : codes)
        out << "<option>" << Esc(code) << "</option>";
    out << "</select></label><label>column <select id=\"f-col\"><option value=\"\">all</option>";
    for (const long column : columns)
        out << "<option>" << column << "</option>";
    out << "</select></label><span id=\"f-count\"></span></div>\n";
}

void WriteGap(long from, long to, size_t width, Out& out) {
    if (from > to)
        return;
    out << "<tr class=\"gap\"><td colspan=\"" << static_cast<long>(width + 1) << "\">";
    if (from == to)
        out << "record " << from << ": no errors";
    else
        out << "records " << from << "\u2013" << to << ": no errors";
    out << "</td></tr>\n";
}

std::string Messages(const std::vector<const ErrorEntry*>& errors) {
    std::string text;
    for (const ErrorEntry* e : errors)
        text += "<span class=\"msg\">" + CodeAndMessage(*e) + "</span>";
    return text;
}

std::string CodeList(const std::vector<const ErrorEntry*>& errors) {
    std::string list;
    for (const ErrorEntry* e : errors)
        list += (list.empty() ? "" : " ") + Esc(e->code);
    return list;
}

std::string CellValue(const HtmlReportInput& in, const std::vector<std::string>* cells,
                      long column) {
    if (in.csv == nullptr)
        return "";
    if (cells == nullptr || static_cast<size_t>(column) > cells->size())
        return "<span class=\"empty\">(no such column)</span>";
    const std::string& value = (*cells)[static_cast<size_t>(column - 1)];
    return value.empty() ? "<span class=\"empty\">(empty)</span>" : Esc(value);
}

void WriteRecord(const HtmlReportInput& in, long row, const CellErrors& errors,
                 const std::set<long>& columns, Out& out) {
    const std::vector<std::string>* cells = in.csv != nullptr ? in.csv->Cells(row) : nullptr;
    out << "<tr class=\"rec\" id=\"r" << row << "\">";
    const auto whole = errors.find(0);
    if (whole != errors.end()) {
        out << "<th class=\"err\" data-col=\"0\" data-codes=\"" << CodeList(whole->second) << "\">"
            << row << Messages(whole->second);
        if (cells != nullptr)  // a record of the wrong length says how long it is
            out << "<span class=\"msg\">" << static_cast<long>(cells->size())
                << " columns in this record</span>";
        out << "</th>";
    } else {
        out << "<th>" << row << "</th>";
    }
    for (const long column : columns) {
        const auto found = errors.find(column);
        if (found == errors.end()) {
            out << "<td>" << CellValue(in, cells, column) << "</td>";
            continue;
        }
        out << "<td class=\"err\" data-col=\"" << column << "\" data-codes=\""
            << CodeList(found->second) << "\">" << CellValue(in, cells, column)
            << Messages(found->second) << "</td>";
    }
    out << "</tr>\n";
}

void WriteGrid(const HtmlReportInput& in, const std::map<long, CellErrors>& records, Out& out) {
    out << "<h2>Records with errors</h2>\n";
    if (records.empty()) {
        out << "<p>No record has an error of its own.</p>\n";
        return;
    }
    std::set<long> columns;
    for (long c = 1; c <= kContextColumns; ++c)
        columns.insert(c);
    std::set<long> errorColumns;
    for (const auto& [row, cells] : records)
        for (const auto& [column, list] : cells)
            if (column > 0)
                errorColumns.insert(column);
    const std::set<long> shown =
        in.columns != nullptr ? in.columns->WithPartners(errorColumns) : errorColumns;
    columns.insert(shown.begin(), shown.end());

    out << "<p>" << static_cast<long>(records.size()) << " of " << in.records
        << " records have errors. The grid shows columns 1 and 2, the columns with errors and "
           "the columns checked together with them; every erroneous cell is marked and carries "
           "its codes and messages.";
    if (in.csv == nullptr)
        out << " The CSV file could not be read again, so the cells show no values.";
    out << "</p>\n";
    WriteFilter(*in.errors, errorColumns, out);
    out << "<div class=\"scroll\"><table class=\"grid\">\n<thead><tr><th>record</th>";
    for (const long column : columns) {
        out << "<th><span class=\"col\">" << column << "</span>";
        if (in.columns != nullptr) {
            const auto name = in.columns->Names().find(column);
            if (name != in.columns->Names().end())
                out << "<br>" << Esc(name->second);
        }
        out << "</th>";
    }
    out << "</tr></thead>\n<tbody>\n";
    long next = 1;
    for (const auto& [row, cells] : records) {
        WriteGap(next, row - 1, columns.size(), out);
        WriteRecord(in, row, cells, columns, out);
        next = row + 1;
    }
    WriteGap(next, in.records, columns.size(), out);
    out << "</tbody>\n</table></div>\n";
}

}  // namespace

void HtmlReport::Write(const HtmlReportInput& in, std::FILE* file) {
    const std::vector<ErrorEntry> none;
    const std::vector<ErrorEntry>& errors = in.errors != nullptr ? *in.errors : none;
    std::vector<const ErrorEntry*> general;
    std::map<long, CellErrors> records;
    for (const ErrorEntry& e : errors) {
        if (!IsRecordRow(e.row) || e.column == 0)
            general.push_back(&e);
        if (IsRecordRow(e.row))
            records[e.row][e.column].push_back(&e);
    }
    HtmlReportInput input = in;
    input.errors = &errors;
    if (!records.empty() && records.rbegin()->first > input.records)
        input.records = records.rbegin()->first;

    const std::string nonce = Nonce();
    Out out(file);
    out << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src 'nonce-"
        << nonce
        << "'\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>tovrel "
        << Esc(in.operation) << ": " << Esc(in.file) << " \u2014 " << Esc(in.result)
        << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>tovrel "
        << Esc(in.operation) << ": " << Esc(in.file) << "</h1>\n";
    WriteSummary(input, out);
    WriteCodes(errors, out);
    WriteGeneral(input, general, out);
    WriteGrid(input, records, out);
    out << "<p class=\"empty\">" << Esc(in.written) << "</p>\n<script nonce=\"" << nonce << "\">"
        << kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace tovrel::cli
