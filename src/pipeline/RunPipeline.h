// The pipeline of one run: argument checks and set-up, loading definitions
// and CSV, validation and document building, output finalisation.
// Operations record their errors in the run's collector, given when the
// pipeline is made (it must outlive the pipeline), before they answer a
// failure.
//
// One thread at a time uses a pipeline; pipelines of different runs are
// independent.
// The run contexts passed in need live only for the call; the stores
// passed in are the caller's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/ErrorCollector.h"
#include "csv/CsvInput.h"
#include "definition/FormDefinition.h"
#include "output/DocumentStore.h"

namespace tovrel {

class RunContext;
class CsvRecordSet;
class OutputStaging;
class RecordPass;
class WellFormedAhead;

// What the argument set-up is for; the values are those the callers pass.
enum class SetUpMode : int16_t {
    kCheck = 1,    // a check only: the template file is not looked for
    kConvert = 2,  // a conversion: the template file must exist as well
};

// How a step of the run ended.
enum class StepResult {
    kDone,         // the step did its work
    kFoundErrors,  // the records have errors, every one recorded
    kFailed,       // the step could not do its work; its error recorded
    kCancelled,    // the run was cancelled; the step left nothing of its own
};

class RunPipeline {
public:
    static constexpr size_t kMaxXmlBytes = 19922944;

    // Out of line: the run objects are complete types only in the source.
    explicit RunPipeline(ErrorCollector& errors);
    ~RunPipeline();
    RunPipeline(const RunPipeline&) = delete;
    RunPipeline& operator=(const RunPipeline&) = delete;

    // The run's collector.
    ErrorCollector& Errors() const { return errors_; }

    // Set-up: each operation checks its arguments in the interface's order
    // (text arguments may be null; they are trimmed and kept) and stops at
    // the first that fails, with its error recorded at row 99999 and the
    // argument's number. True when every check passed.
    //
    // A check run: the CSV path, the kind, the version, the definition
    // folder and (kConvert) both definition files of the form.
    [[nodiscard]] bool SetUpCheck(const char16_t* csvFilePath, const char16_t* deductionType,
                                  const char16_t* version, const char16_t* propertyFolderPath,
                                  SetUpMode mode);
    // A conversion of a file: SetUpCheck's checks, then the software and
    // producer names and the output folder.
    [[nodiscard]] bool SetUpFileConversion(const char16_t* csvFilePath,
                                           const char16_t* deductionType, const char16_t* version,
                                           const char16_t* propertyFolderPath,
                                           const char16_t* softwareName,
                                           const char16_t* producerName,
                                           const char16_t* outputFolderPath);
    // A check of in-memory CSV text: SetUpCheck's checks without the CSV
    // path.
    [[nodiscard]] bool SetUpDataCheck(const char16_t* deductionType, const char16_t* version,
                                      const char16_t* propertyFolderPath);
    // A conversion of in-memory CSV text: no CSV path, no output folder.
    [[nodiscard]] bool SetUpDataConversion(const char16_t* deductionType, const char16_t* version,
                                           const char16_t* propertyFolderPath,
                                           const char16_t* softwareName,
                                           const char16_t* producerName);

    // After set-up. Makes this run's CSV report and definition (replacing
    // any earlier ones), reads the validation definition and then the CSV
    // file or text. True also when the run was cancelled while reading;
    // false with the file-level error or HCD6000E recorded.
    [[nodiscard]] bool LoadValidationAndCsv(const RunContext* job);
    // The same with the caller's text in place of the file: text is taken.
    [[nodiscard]] bool LoadValidationAndCsv(CsvInput text, const RunContext* job);
    // After a set-up: makes the run's definition and reads the validation
    // definition into it (from the parse the set-up kept, without reading
    // the file again), without any CSV; columnCount receives its column
    // count. False with HCD6000E recorded.
    [[nodiscard]] bool LoadValidation(int& columnCount);
    // The run's definition once loaded; null before.
    const FormDefinition* Definition() const { return definition_.get(); }
    // The names the loaded validation definition gives its columns (see
    // ColumnLabels), parsed from the bytes the run read; empty before.
    std::map<int32_t, std::string> ColumnNames() const;
    // The path of a form's definition file in folder: stem "_vld.xml" or
    // "_tpl.xml" after the form code and the version.
    static std::u16string DefinitionPath(const std::u16string& folder, const std::u16string& form,
                                         const std::u16string& version, DefinitionKind kind);
    // After LoadValidationAndCsv: reads the template definition into the
    // same definition. False (HCD6000E) when called out of order.
    [[nodiscard]] bool LoadTemplate();
    // Checks every record: kDone when none has an error, kFoundErrors with
    // every error found recorded, kFailed with HCD6000E. A cancelled pass
    // ends early with the result so far and its errors forgotten.
    [[nodiscard]] StepResult CheckRecords(const RunContext* job);
    // Checks every record and builds the documents into store, with the
    // results of CheckRecords; after any error store holds no documents.
    // The CSV text and its cells go when the pass ends (nothing after it
    // reads them; RecordsRead still counts them).
    [[nodiscard]] StepResult CheckAndBuildDocuments(DocumentStore& store, const RunContext* job);
    // Proves every document's size and well-formedness, then (with an
    // output folder) writes the files and the result list; the store names
    // what it wrote. kDone; kCancelled (the store emptied, no file of the
    // run left); kFailed with HCD6062E, HCD6028E or HCD6000E recorded.
    [[nodiscard]] StepResult FinishOutput(DocumentStore& store, const RunContext* job);
    // Writes text as one file; false with the error recorded.
    [[nodiscard]] bool OutputFileConvData(const std::u16string& path, const std::u16string& text);
    // Deletes the files store names as written (nothing without an output
    // folder); a file that cannot be deleted stays.
    void DeleteFiles(const DocumentStore& store);

    // The records the CSV text held (0 before it was read) and those whose
    // own checks ran (0 before the pass over the records).
    int32_t RecordsRead() const;
    int32_t RecordsChecked() const;
    // The run's records, taken out of the pipeline once its steps are over
    // (null when none were read); their collector is the run's.
    std::unique_ptr<CsvRecordSet> TakeRecords();

    const std::u16string& CsvFilePath() const { return csvFilePath_; }
    const std::u16string& DeductionType() const { return deductionType_; }
    const std::u16string& Version() const { return version_; }
    const std::u16string& PropertyFolderPath() const { return propertyFolderPath_; }
    const std::u16string& SoftwareName() const { return softwareName_; }
    const std::u16string& ProducerName() const { return producerName_; }
    const std::u16string& OutputFolderPath() const { return outputFolderPath_; }
    const std::u16string& VldDefinitionPath() const { return vldDefinitionPath_; }
    const std::u16string& TplDefinitionPath() const { return tplDefinitionPath_; }
    const std::u16string& FormCode() const { return formCode_; }
    const std::u16string& FileFormVersion() const { return fileFormVersion_; }

private:
    bool CommonSetUp(const char16_t* deductionType, const char16_t* version,
                     const char16_t* propertyFolderPath, SetUpMode mode);
    // The validation definition file names the requested form and version.
    bool CheckDefinitionHeader();
    // Stores and checks the software name and the producer name.
    bool CheckNames(const char16_t* softwareName, const char16_t* producerName);
    bool CreateRunObjects();
    bool LoadDefinition(const std::u16string& path, DefinitionKind definitionKind,
                        int& columnCount);
    // Documents in proved were proved well formed during the pass.
    StepResult CheckWellFormed(DocumentStore& store,
                               const std::unordered_set<const std::string*>& proved,
                               const RunContext* job);
    // Writes the files through the staging that wrote documents ahead, or
    // a new one.
    StepResult WriteFiles(DocumentStore& store, const RunContext* job,
                          std::unique_ptr<OutputStaging> ahead);
    // A file conversion of many documents hands the pass's finished
    // documents to writer threads (store's sink); nothing for the others.
    void StartWritingAhead(DocumentStore& store);
    // Stops the writers and removes what they wrote.
    void StopWritingAhead() noexcept;
    // Frees the CSV text and its cells, keeping their count.
    void ReleaseRecords() noexcept;
    // The end of a file pass that is cancelled: no file of it stays;
    // kCancelled.
    static StepResult DiscardCancelled(OutputStaging& staging, DocumentStore& store);
    // The end of a file pass that failed: the folder is left as it was
    // (kFailed), and what could not be undone is named in the written files;
    // a run cancelled meanwhile ends as DiscardCancelled.
    static StepResult DiscardAfterFailure(OutputStaging& staging, DocumentStore& store,
                                          const RunContext* job);

    ErrorCollector& errors_;
    std::unique_ptr<CsvRecordSet> recordSet_;
    int32_t recordsRead_ = 0;  // the records of a set released after its pass
    std::unique_ptr<FormDefinition> definition_;
    // Set-up's reader of the validation file's header, holding its parse
    // until CreateRunObjects makes it the run's definition.
    std::unique_ptr<FormDefinition> headerDefinition_;
    std::unique_ptr<RecordPass> pass_;
    // From the pass to the writing of the files: the staging writing ahead,
    // the sink that feeds it and the ticket of each document handed over.
    std::unique_ptr<OutputStaging> staging_;
    std::unique_ptr<DocumentSink> writingAhead_;
    std::map<DocumentKey, size_t> aheadTickets_;
    // During the pass: the threads proving documents well formed; from its
    // end to FinishOutput: the texts they proved (compared, never read).
    std::unique_ptr<WellFormedAhead> wellFormedAhead_;
    std::unordered_set<const std::string*> provedAhead_;
    std::u16string csvFilePath_;
    std::u16string deductionType_;
    std::u16string version_;
    std::u16string propertyFolderPath_;
    std::u16string softwareName_;
    std::u16string producerName_;
    std::u16string outputFolderPath_;
    std::u16string vldDefinitionPath_;
    std::u16string tplDefinitionPath_;
    std::u16string formCode_;
    std::u16string fileFormVersion_;
};

}  // namespace tovrel
