// The tool's texts for what went wrong around a run, in the run's
// language: why a report's place is refused or the report not written,
// and the system's error texts (errno), which the C library gives in
// English only. The report file's code calls these; ToolMessages::Shown
// puts a text that came in English into the language.
//
// Pure functions; any thread.
#pragma once

#include <string>

#include "ToolLanguage.h"

namespace tovrel::cli {

// Why a report cannot go to its place, or was not written.
enum class ReportRefusal {
    kFolder,          // the path is a folder
    kNotRegularFile,  // a device, a FIFO, a socket
    kTheCsvFile,      // the path is the CSV file, under any name
    kNotOurReport,    // an existing file that is not a report of the tool
    kWriteError,      // the page could not be written (no errno known)
};

namespace ToolMessages {

// "it is a folder", "フォルダです", ...
std::string ReportRefusalText(Language language, ReportRefusal refusal);
// The text of an errno value: strerror's in English, the tool's own in
// Japanese (the C library's text beside it when the tool has none).
std::string SystemError(Language language, int errnum);
// A reason written in English by the report file's code (one of
// ReportRefusalText's English texts or a strerror text) in the language;
// any other text as it is.
std::string Shown(Language language, const std::string& english);

}  // namespace ToolMessages

}  // namespace tovrel::cli
