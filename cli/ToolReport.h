// What the tool prints about a run: one line per error entry, the written
// files or documents and a summary; or one JSON object.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ErrorEntries.h"
#include "ToolOptions.h"
#include "platform/ComTypes.h"

namespace tovrel::cli {

struct ToolDocument {
    std::string csv;  // the result line (UTF-8)
    std::string xml;  // the XML text (UTF-8); kept for JSON only
};

struct RunReport {
    bool started = true;  // false: the operation failed at once
    bool cancelled = false;
    HRESULT hresult = S_OK;  // OnStopBinding's, or the immediate result
    std::u16string error;    // what GetError returned
    std::vector<ErrorEntry> errors;
    std::vector<ToolDocument> documents;
    std::vector<std::string> writtenFiles;  // XML files and result list
    std::string outputFolder;               // where the files went (empty: in memory)
    unsigned long records = 0;              // as reported by the progress calls
};

class ToolReport {
public:
    static void Print(const ToolOptions& options, const RunReport& report, std::FILE* out);
    static std::string HresultName(HRESULT hr);

private:
    static void PrintJson(const RunReport& report, std::FILE* out);
    static void PrintText(const ToolOptions& options, const RunReport& report, std::FILE* out);
    static std::string Summary(const ToolOptions& options, const RunReport& report);
    static std::string Describe(const ToolOptions& options, const ErrorEntry& entry);
};

}  // namespace tovrel::cli
