#include "pipeline/RunOperation.h"

#include <utility>
#include <vector>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/RunContext.h"
#include "csv/CsvSource.h"
#include "pipeline/RunPipeline.h"
#include "xml/XmlParser.h"

namespace tovrel::RunOperation {

namespace {

struct Step {
    const char* name;
    std::function<StepResult()> run;
};

// A yes/no step's answer as a step result.
StepResult Passed(bool passed) {
    return passed ? StepResult::kDone : StepResult::kFailed;
}

struct StepsResult {
    End end = End::kSucceeded;
    const char* failedStep = nullptr;
};

// Runs the steps in order; after each one the cancel flag wins over the
// step's result (a step that saw the cancellation itself goes on like a
// done one, so that the flag decides). Where the run ends (after its last
// step or a failed one) the cancel flag is read for the last time: a
// cancel request after that point no longer changes the outcome.
StepsResult RunSteps(const std::vector<Step>& steps, const RunContext& context) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const StepResult result = steps[i].run();
        const bool failed = result == StepResult::kFailed || result == StepResult::kFoundErrors;
        const bool ends = failed || i + 1 == steps.size();
        if (ends ? !context.EndCancellation() : context.IsCancelled())
            return {End::kCancelled, nullptr};
        if (failed)
            return {End::kFailed, steps[i].name};
    }
    return {};
}

// Records the unexpected error with its debug-log line and takes it.
std::vector<RecordedError> TakeUnexpected(ErrorCollector& errors, const char* method,
                                          const char* message) {
    errors.SetUnexpectedError();
    TOVREL_LOG(method, message);
    return errors.TakeDetailErrors();
}

// The errors of a lone unexpected error, for the rare path on which even a
// collector cannot be used; nothing when there is no memory even for that.
std::vector<RecordedError> LoneUnexpected() noexcept {
    try {
        return {RecordedError{0, 0, HCD6000E}};
    } catch (...) {
        return {};
    }
}

// A failed run: the errors its steps recorded. A step that failed without
// recording anything must not look like a success to the caller, so the
// run then reports the unexpected error and the log names the step.
std::vector<RecordedError> FailedErrors(ErrorCollector& errors, const char* failedStep) {
    std::vector<RecordedError> taken = errors.TakeDetailErrors();
    if (taken.empty())
        taken = TakeUnexpected(errors, failedStep, logmsg::kUnexpected);
    return taken;
}

// A run left through an exception: its own outcome is the unexpected
// error, whatever was recorded before.
std::vector<RecordedError> UnexpectedRunErrors(ErrorCollector& errors, const char* method) {
    try {
        return TakeUnexpected(errors, method, logmsg::kUnexpected);
    } catch (...) {
        return LoneUnexpected();
    }
}

// Whether an error is at a cell, whose column has a name.
bool NamesColumn(const std::vector<RecordedError>& errors) {
    for (const RecordedError& e : errors)
        if (e.ScopeOf() == RecordedError::Scope::kCell)
            return true;
    return false;
}

// The counts, the column names and the records where the caller keeps
// them.
void NoteCounts(Outcome& outcome, RunPipeline* pipeline, const Arguments& arguments) {
    if (pipeline != nullptr) {
        if (NamesColumn(outcome.errors))
            outcome.columnNames = pipeline->ColumnNames();
        outcome.recordsRead = pipeline->RecordsRead();
        outcome.recordsChecked = pipeline->RecordsChecked();
        if (arguments.keepRecords)
            outcome.records = pipeline->TakeRecords();
    }
}

// Reads the caller's CSV text, which the records then hold.
bool LoadData(RunPipeline& m, Arguments& a, const RunContext& context) {
    return m.LoadValidationAndCsv(std::move(a.csvData), &context);
}

// A check of CSV text in memory: a check's steps over the text.
std::vector<Step> DataCheckSteps(RunPipeline& m, Arguments& a, const RunContext& context) {
    return {
        {"RunPipeline::SetUpDataCheck",
         [&] {
             return Passed(m.SetUpDataCheck(a.deductionType.c_str(), a.version.c_str(),
                                            a.propertyFolderPath.c_str()));
         }},
        {"RunPipeline::LoadValidationAndCsv", [&] { return Passed(LoadData(m, a, context)); }},
        {"RunPipeline::CheckRecords", [&] { return m.CheckRecords(&context); }},
    };
}

std::vector<Step> CheckSteps(RunPipeline& m, const Arguments& a, const RunContext& context) {
    return {
        {"RunPipeline::SetUpCheck",
         [&] {
             return Passed(m.SetUpCheck(a.csvFilePath.c_str(), a.deductionType.c_str(),
                                        a.version.c_str(), a.propertyFolderPath.c_str(),
                                        SetUpMode::kCheck));
         }},
        {"RunPipeline::LoadValidationAndCsv",
         [&] { return Passed(m.LoadValidationAndCsv(&context)); }},
        {"RunPipeline::CheckRecords", [&] { return m.CheckRecords(&context); }},
    };
}

// The two conversions differ only in where the CSV text comes from.
std::vector<Step> ConversionSteps(RunPipeline& m, Arguments& a, const RunContext& context,
                                  bool fromFile, DocumentStore& store) {
    return {
        {fromFile ? "RunPipeline::SetUpFileConversion" : "RunPipeline::SetUpDataConversion",
         [&, fromFile] {
             return Passed(
                 fromFile ? m.SetUpFileConversion(a.csvFilePath.c_str(), a.deductionType.c_str(),
                                                  a.version.c_str(), a.propertyFolderPath.c_str(),
                                                  a.softwareName.c_str(), a.producerName.c_str(),
                                                  a.outputFolderPath.c_str())
                          : m.SetUpDataConversion(a.deductionType.c_str(), a.version.c_str(),
                                                  a.propertyFolderPath.c_str(),
                                                  a.softwareName.c_str(), a.producerName.c_str()));
         }},
        {"RunPipeline::LoadValidationAndCsv",
         [&, fromFile] {
             if (fromFile)
                 return Passed(m.LoadValidationAndCsv(&context));
             return Passed(LoadData(m, a, context));
         }},
        {"RunPipeline::LoadTemplate", [&] { return Passed(m.LoadTemplate()); }},
        {"RunPipeline::CheckAndBuildDocuments",
         [&] { return m.CheckAndBuildDocuments(store, &context); }},
        {"RunPipeline::FinishOutput", [&] { return m.FinishOutput(store, &context); }},
    };
}

Outcome RunCheck(Arguments& arguments, const RunContext& context, bool fromFile, const char* method,
                 const PipelineFactory& makePipeline, ErrorCollector& errors) {
    Outcome outcome;
    std::unique_ptr<RunPipeline> pipeline;
    try {
        pipeline = makePipeline(errors);
        const StepsResult result =
            RunSteps(fromFile ? CheckSteps(*pipeline, arguments, context)
                              : DataCheckSteps(*pipeline, arguments, context),
                     context);
        outcome.end = result.end;
        if (result.end == End::kFailed)
            outcome.errors = FailedErrors(errors, result.failedStep);
    } catch (...) {
        // A cancelled run ends without an error.
        if (!context.EndCancellation()) {
            outcome.end = End::kCancelled;
        } else {
            outcome.end = End::kFailed;
            outcome.errors = UnexpectedRunErrors(errors, method);
        }
    }
    NoteCounts(outcome, pipeline.get(), arguments);
    return outcome;
}

Outcome RunConversion(Arguments& arguments, const RunContext& context, bool fromFile,
                      const char* method, const PipelineFactory& makePipeline,
                      ErrorCollector& errors) {
    Outcome outcome;
    // The run builds into a store of its own, so nothing of an earlier run
    // remains.
    DocumentStore& store = outcome.documents;
    std::unique_ptr<RunPipeline> pipeline;
    try {
        pipeline = makePipeline(errors);
        const StepsResult result =
            RunSteps(ConversionSteps(*pipeline, arguments, context, fromFile, store), context);
        outcome.end = result.end;
        if (result.end == End::kCancelled) {
            store.ClearDocuments();
            pipeline->DeleteFiles(store);  // every file this run wrote
        } else if (result.end == End::kFailed) {
            outcome.errors = FailedErrors(errors, result.failedStep);
            store.ClearDocuments();  // the written files: what a failed undo left
        }
    } catch (...) {
        // As in a check; a cancelled conversion also removes the files it
        // wrote.
        if (!context.EndCancellation()) {
            outcome.end = End::kCancelled;
            try {
                if (pipeline)
                    pipeline->DeleteFiles(store);
            } catch (...) {
            }
        } else {
            outcome.end = End::kFailed;
            outcome.errors = UnexpectedRunErrors(errors, method);
        }
        store.ClearDocuments();
    }
    store.readPosition = 0;
    NoteCounts(outcome, pipeline.get(), arguments);
    return outcome;
}

}  // namespace

std::unique_ptr<RunPipeline> DefaultPipeline(ErrorCollector& errors) {
    return std::make_unique<RunPipeline>(errors);
}

Outcome Run(Kind kind, Arguments& arguments, const RunContext& context, const char* method,
            const PipelineFactory& makePipeline) {
    try {
        // The XML library stays started for the whole run. Every parser of
        // the run counts a use of its own; without this one the library
        // would be started and ended again around each of them (five times
        // a conversion), and a start builds all of the library's tables.
        XmlParser library;
        library.TryAddUse();
        // Declared before the pipeline that records into it, so that it
        // outlives it.
        // On the heap, so that kept records can take it along.
        auto errors = std::make_unique<ErrorCollector>();
        const PipelineFactory& make =
            makePipeline ? makePipeline : PipelineFactory(DefaultPipeline);
        Outcome outcome;
        switch (kind) {
            case Kind::kCheck:
            case Kind::kCheckData:
                outcome = RunCheck(arguments, context, kind == Kind::kCheck, method, make, *errors);
                break;
            case Kind::kConvertFile:
            case Kind::kConvertData:
                outcome = RunConversion(arguments, context, kind == Kind::kConvertFile, method,
                                        make, *errors);
                break;
            default:
                outcome.end = End::kFailed;
                outcome.errors = UnexpectedErrors(method, logmsg::kUnexpected);
                outcome.errorsFound = 1;
                return outcome;
        }
        outcome.errorsFound = outcome.errors.empty() ? 0 : errors->LastFound();
        outcome.truncated = !outcome.errors.empty() && errors->LastTruncated();
        if (outcome.records)
            outcome.recordErrors = std::move(errors);
        return outcome;
    } catch (...) {
        Outcome failed;
        failed.end = context.EndCancellation() ? End::kFailed : End::kCancelled;
        if (failed.end == End::kFailed) {
            failed.errors = LoneUnexpected();
            failed.errorsFound = 1;
        }
        return failed;
    }
}

std::vector<RecordedError> UnexpectedErrors(const char* method, const char* message) {
    try {
        ErrorCollector own;
        return TakeUnexpected(own, method, message);
    } catch (...) {
        return LoneUnexpected();
    }
}

}  // namespace tovrel::RunOperation
