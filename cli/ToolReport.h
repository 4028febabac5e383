// What the tool prints about a run: one line per error entry, the written
// files or documents and a summary; or one JSON object. The JSON object is
// written as the documents arrive, so that no more than one document's text
// is held at a time.
//
// Used on the tool's main thread only, once the run has ended.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <tovrel/platform/ComTypes.h>
#include "ErrorEntries.h"
#include "ToolOptions.h"

namespace tovrel::cli {

struct ToolDocument {
    std::string csv;  // the result line (UTF-8)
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
    ToolReport(const ToolOptions& options, std::FILE* out) : options_(options), out_(out) {}

    // Call in this order: Begin once the outcome and the errors are known,
    // Document for every document in production order, End once the run's
    // files are listed.
    void Begin(const RunReport& report);
    void Document(const std::string& csv, const std::string& xml);
    void End(const RunReport& report);

    // Appends text as a JSON string, quotes included: the bytes the JSON
    // library's dump writes for it (no escaping beyond the required one,
    // lower-case \u00xx for other control characters, UTF-8 kept as it is,
    // each invalid UTF-8 sequence replaced by U+FFFD).
    static void AppendJsonString(std::string& out, std::string_view text);

    static std::string HresultName(HRESULT hr);
    // The last line of the text output, for example "check: 2 errors".
    static std::string Summary(const ToolOptions& options, const RunReport& report);
    // The option that stands for an argument number of the interface
    // operation (the column of an error at row 99999).
    static const char* ArgumentName(const ToolOptions& options, long column);

private:
    static std::string Describe(const ToolOptions& options, const ErrorEntry& entry);

    const ToolOptions& options_;
    std::FILE* out_;
    bool firstDocument_ = true;
    std::string documentText_;  // reused for every document
};

}  // namespace tovrel::cli
