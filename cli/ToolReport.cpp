#include "ToolReport.h"

#include <nlohmann/json.hpp>

#include "platform/Utf8.h"

namespace tovrel::cli {

namespace {

constexpr long kArgumentRow = 99999;

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The option that stands for an argument number of the interface operation.
const char* ArgumentName(const ToolOptions& options, long column) {
    switch (column) {
        case 1:
            return options.command == Command::kConvertData ? "CSV data" : "CSVFILE";
        case 2:
            return "--kind";
        case 3:
            return "--form-version";
        case 4:
            return "--definitions";
        case 5:
            return "--software";
        case 6:
            return "--producer";
        case 7:
            return "--output";
        default:
            return "argument";
    }
}

void WriteLine(std::FILE* out, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

}  // namespace

std::string ToolReport::HresultName(HRESULT hr) {
    if (hr == S_OK)
        return "S_OK";
    if (hr == E_FAIL)
        return "E_FAIL";
    if (hr == E_POINTER)
        return "E_POINTER";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

void ToolReport::Print(const ToolOptions& options, const RunReport& report, std::FILE* out) {
    if (options.json)
        PrintJson(report, out);
    else
        PrintText(options, report, out);
    std::fflush(out);
}

void ToolReport::PrintJson(const RunReport& report, std::FILE* out) {
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const ErrorEntry& e : report.errors)
        errors.push_back(
            {{"row", e.row}, {"column", e.column}, {"code", e.code}, {"message", e.message}});
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    for (const ToolDocument& d : report.documents)
        documents.push_back({{"csv", d.csv}, {"xml", d.xml}});
    const nlohmann::ordered_json object = {{"hresult", HresultName(report.hresult)},
                                           {"error", Utf8::FromUtf16(report.error)},
                                           {"errors", std::move(errors)},
                                           {"documents", std::move(documents)}};
    WriteLine(out, object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void ToolReport::PrintText(const ToolOptions& options, const RunReport& report, std::FILE* out) {
    for (const ErrorEntry& e : report.errors)
        WriteLine(out, Describe(options, e));
    if (!report.writtenFiles.empty()) {
        for (const std::string& file : report.writtenFiles)
            WriteLine(out, file);
    } else {
        for (const ToolDocument& d : report.documents)
            WriteLine(out, d.csv);
    }
    WriteLine(out, Summary(options, report));
}

std::string ToolReport::Describe(const ToolOptions& options, const ErrorEntry& e) {
    std::string where;
    if (e.row == kArgumentRow)
        where =
            "argument " + std::to_string(e.column) + " (" + ArgumentName(options, e.column) + ")";
    else if (e.row == 0)
        where = "whole file";
    else if (e.column == 0)
        where = "record " + std::to_string(e.row);
    else
        where = "record " + std::to_string(e.row) + ", column " + std::to_string(e.column);
    std::string line = e.text + " " + where + ": " + e.code;
    if (!e.message.empty())
        line += " " + e.message;
    return line;
}

std::string ToolReport::Summary(const ToolOptions& options, const RunReport& report) {
    const std::string name = std::string(options.CommandName()) + ": ";
    if (!report.started)
        return name + "the operation could not be started (" + HresultName(report.hresult) + ")";
    if (report.cancelled)
        return name + "cancelled";
    if (FAILED(report.hresult)) {
        std::string text =
            name + (report.errors.empty() ? std::string("failed")
                                          : Plural(report.errors.size(), "error", "errors"));
        if (options.command != Command::kCheck)
            text += ", no documents";
        return text;
    }
    if (options.command == Command::kCheck) {
        std::string text = name + "no errors";
        if (report.records > 0)
            text += " in " + Plural(report.records, "record", "records");
        return text;
    }
    std::string text = name + Plural(report.documents.size(), "document", "documents");
    if (!report.outputFolder.empty())
        text += " written to " + report.outputFolder;
    else
        text += " in memory";
    return text;
}

}  // namespace tovrel::cli
