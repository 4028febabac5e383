// What the tool prints about a run: on standard output one line per error
// entry and the written files or documents, or one JSON object; on
// standard error how far checking got and a summary. The JSON object is
// written as the documents arrive, so that no more than a batch of
// documents' JSON is held at a time (JsonDocumentList).
//
// Used on the tool's main thread only, once the run has ended; the static
// functions from any thread.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "RunReport.h"
#include "ToolOptions.h"

namespace tovrel::cli {

class ToolReport {
public:
    // out: standard output; err: standard error (summaries and notes), or
    // null for none.
    ToolReport(const ToolOptions& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err) {}

    // The version of the JSON object's keys; raised only when a key changes
    // its meaning or goes.
    static constexpr int kJsonSchema = 1;
    // The "hresult" of a cancelled run: the operation was aborted (E_ABORT),
    // never the success the component's end of run reports.
    static constexpr HRESULT kCancelledHresult = static_cast<HRESULT>(0x80004004u);

    // Call in this order: Begin once the outcome and the errors are known
    // (and completed by RunDetails), Document for every document in
    // production order, End once the run's files are listed.
    void Begin(const RunReport& report);
    // file: the XML file written for the document; empty for none.
    void Document(const std::string& csv, const std::string& xml, const std::string& file);
    // In place of Document: writes one document's JSON as
    // AppendDocumentJson made it.
    void DocumentJson(const std::string& json);
    // Appends the JSON that Document writes for a document: the bytes of
    // one dump of {"csv": csv, "xml": xml, "key": .., "file": file or null}.
    // Any thread may call it.
    static void AppendDocumentJson(std::string& out, const std::string& csv, const std::string& xml,
                                   const std::string& file);
    void End(const RunReport& report);

    // Appends text as a JSON string, quotes included: the bytes the JSON
    // library's dump writes for it (no escaping beyond the required one,
    // lower-case \u00xx for other control characters, UTF-8 kept as it is,
    // each invalid UTF-8 sequence replaced by U+FFFD).
    static void AppendJsonString(std::string& out, std::string_view text);

    static std::string HresultName(HRESULT hr);
    // The last line of the text output, for example "check: 2 errors"
    // (in the run's language).
    static std::string Summary(const ToolOptions& options, const RunReport& report);
    // The text with the file in front when the run is one of several
    // ("a.csv: text"); the text itself for one.
    static std::string Labelled(const ToolOptions& options, const std::string& text);
    // The option that stands for an argument number of the interface
    // operation (the column of an error at row 99999).
    static const char* ArgumentName(const ToolOptions& options, long column);

private:
    static std::string ErrorCount(Language lang, const RunReport& report);
    static std::string Describe(const ToolOptions& options, const ErrorEntry& entry);
    void BeginJson(const RunReport& report);

    const ToolOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    bool firstDocument_ = true;
    std::string documentText_;  // reused for every document
};

}  // namespace tovrel::cli
