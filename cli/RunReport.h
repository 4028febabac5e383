// What the tool knows about a run once it has ended: the component's
// outcome, and what the tool found out around it (the records read and
// checked, why checking stopped early, the cells of the records with
// errors).
//
// Plain data, filled on the tool's main thread (see RunDetails).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <tovrel/platform/ComTypes.h>
#include "CsvRecords.h"
#include "DefinitionColumns.h"
#include "ErrorEntries.h"

namespace tovrel::cli {

struct ToolDocument {
    std::string csv;  // the result line (UTF-8)
};

// What a batch job relies on: the "status" of the JSON output, and with it
// the exit status.
enum class RunStatus { kOk, kErrors, kSetupError, kCancelled };

// Why checking ended before every record was checked, or before every
// error was listed.
enum class StopReason {
    kNone,
    kArguments,  // an argument was refused: nothing was read or checked
    kFile,       // the file was refused as a whole: no record's values were checked
    kCancelled,  // the run was cancelled while it checked
    kCapped,     // every record was checked, the list was cut at its entry limit
    kSetUp,      // the tool found a problem of the set-up before any run (problem)
};

struct RunStop {
    StopReason reason = StopReason::kNone;
    std::string code;         // the error that stopped it (empty when cancelled)
    long record = 0;          // the record at which the file was refused; 0 for the whole file
    long argument = 0;        // kArguments: the argument's number
    std::string option;       // kArguments: the option that gives it
    long firstUnchecked = 0;  // the records not checked, first to last; 0 for none
    long lastUnchecked = 0;
    long lastListed = 0;  // kCapped: the last record of the list, whose errors may go on
};

struct RunReport {
    bool started = true;  // false: the operation failed at once
    bool cancelled = false;
    HRESULT hresult = S_OK;  // OnStopBinding's, or the immediate result
    std::u16string error;    // what GetError returned
    std::vector<ErrorEntry> errors;
    std::vector<ToolDocument> documents;
    // XML files and result list; after a failed conversion the files it
    // left or replaced because they could not be undone.
    std::vector<std::string> writtenFiles;
    std::string outputFolder;   // the folder of a conversion into one (empty: in memory)
    unsigned long records = 0;  // records read: the progress calls' count, else the file's
    unsigned long checked = 0;  // records checked before the run ended
    bool truncated = false;     // the list was cut at its entry limit
    // The errors the component found, listed or not, when it says so;
    // without it a cut list tells only that there were at least as many
    // as it lists.
    std::optional<unsigned long> errorsFound;
    std::string problem;  // kSetUp: what the tool found, in the run's language
    RunStop stop;
    // The records with errors as the run's result gives them (Complete);
    // none before the report is completed.
    std::optional<CsvRecords> csv;
    DefinitionColumns columns;                // of the form's validation definition
    std::map<long, std::string> columnNames;  // column -> name (UTF-8)

    RunStatus Status() const;
    // The errors of the data the list holds: without the entry that says
    // it was cut.
    unsigned long ListedErrors() const;
    // The errors found when known: the component's count, or the list's
    // when it was not cut.
    std::optional<unsigned long> FoundErrors() const;
    // The run read the file and found no record in it (blank lines, or
    // lines of one value): what the tool then says, whatever error the
    // component gave for it.
    bool HoldsNoRecords() const;
};

}  // namespace tovrel::cli
