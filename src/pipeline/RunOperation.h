// One whole run of a long operation (a check, a file conversion, a data
// conversion) on the calling thread: its steps in order, the cancel flag's
// last word after each, and the outcome with the run's own errors as
// records. The COM facade (on its worker thread), the automation class and
// the plain API (on the caller's thread) run operations through here, so
// that they agree on every case; each makes the texts it hands out from
// the outcome.
//
// A run owns its error collector: runs on different threads, of the same
// object or not, are independent and may overlap.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ErrorCollector.h"
#include "csv/CsvInput.h"
#include "csv/CsvRecordSet.h"
#include "output/DocumentStore.h"

namespace tovrel {

class CsvRecordSet;
class RunContext;
class RunPipeline;

namespace RunOperation {

enum class Kind {
    kCheck,        // checks a CSV file
    kConvertFile,  // checks a CSV file and writes its documents into a folder
    kConvertData,  // checks CSV text held in memory and keeps its documents
    kCheckData,    // checks CSV text held in memory
};

// The caller's arguments, as the interface takes them (texts not yet
// trimmed; the run's set-up checks them).
struct Arguments {
    std::u16string csvFilePath;
    std::u16string deductionType;
    std::u16string version;
    std::u16string propertyFolderPath;
    std::u16string softwareName;
    std::u16string producerName;
    std::u16string outputFolderPath;
    // kConvertData, kCheckData: the CSV text as code page 932 bytes, or
    // why there is none (its error is recorded where the run reads it);
    // taken by the run once it reads the records, so that no copy stays as
    // large as the input for the whole run.
    CsvInput csvData;
    // The outcome keeps the run's records (Outcome::records).
    bool keepRecords = false;
};

enum class End {
    kSucceeded,  // every step did its work
    kFailed,     // a step failed; detail holds the run's errors
    kCancelled,  // the cancel flag won; no error, no document, no file
};

struct Outcome {
    End end = End::kSucceeded;
    // The run's errors as the detail error text lists them (see
    // ErrorCollector::TakeDetailErrors): empty unless the run failed, and
    // never empty then (a failure that recorded nothing is the unexpected
    // error). The text itself is ErrorCollector::DetailText(errors).
    std::vector<RecordedError> errors;
    // Errors were left out for the cap (HCD6021E is the last one).
    bool truncated = false;
    // A conversion's documents and written files; empty after a check, a
    // failure (files already written stay and are listed) or a
    // cancellation (every file of the run removed).
    DocumentStore documents;
    int32_t recordsRead = 0;
    int32_t recordsChecked = 0;
    // The names of the CSV columns (ColumnLabels) where a record's error
    // names a column; empty otherwise.
    std::map<int32_t, std::string> columnNames;
    // The distinct errors found, also those beyond the detail text's cap.
    int64_t errorsFound = 0;
    // With Arguments::keepRecords: the records the run read (null when it
    // read none), and the collector they were made with, which outlives
    // them.
    std::unique_ptr<ErrorCollector> recordErrors;
    std::unique_ptr<CsvRecordSet> records;
};

// Makes the pipeline of one run over its collector; a test may end a run
// through an exception here.
using PipelineFactory = std::function<std::unique_ptr<RunPipeline>(ErrorCollector&)>;

// Runs the operation to its end and returns its outcome; never throws.
// context is asked for cancellation and told the progress; method names
// the operation in the debug log. arguments.csvData is taken.
Outcome Run(Kind kind, Arguments& arguments, const RunContext& context, const char* method,
            const PipelineFactory& makePipeline);

// The pipeline a run uses when nobody stands in for it.
std::unique_ptr<RunPipeline> DefaultPipeline(ErrorCollector& errors);

// The errors of a lone unexpected error (with its log line), for the
// failures of an interface call that happen before or outside a run.
std::vector<RecordedError> UnexpectedErrors(const char* method, const char* message);

}  // namespace RunOperation

}  // namespace tovrel
