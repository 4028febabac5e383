// The pipeline of one run: argument checks and set-up, loading definitions
// and CSV, validation and document building, output finalisation.
// Operations return 1 for success and 0 for failure, after recording their
// errors in the process-wide collector.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "csv/CsvSource.h"
#include "definition/FormDefinition.h"
#include "output/DocumentStore.h"
#include "platform/Variant.h"

namespace tovrel {

class RunContext;
class CsvRecordSet;
class OutputStaging;

// What the argument set-up is for; the values are those the callers pass.
enum class SetUpMode : int16_t {
    kCheck = 1,    // a check only: the template file is not looked for
    kConvert = 2,  // a conversion: the template file must exist as well
};

class RunPipeline {
public:
    static constexpr size_t kMaxXmlBytes = 19922944;

    // Out of line: the run objects are complete types only in the source.
    RunPipeline();
    ~RunPipeline();

    // Set-up: each operation checks its arguments in the interface's order
    // (text arguments may be null; they are trimmed and kept) and stops at
    // the first that fails, with its error recorded at row 99999 and the
    // argument's number. 1 when every check passed.
    //
    // A check run: the CSV path, the kind, the version, the definition
    // folder and (kConvert) both definition files of the form.
    int SetUpCheck(const char16_t* csvFilePath, const char16_t* deductionType,
                   const char16_t* version, const char16_t* propertyFolderPath, SetUpMode mode);
    // A conversion of a file: SetUpCheck's checks, then the software and
    // producer names and the output folder.
    int SetUpFileConversion(const char16_t* csvFilePath, const char16_t* deductionType,
                            const char16_t* version, const char16_t* propertyFolderPath,
                            const char16_t* softwareName, const char16_t* producerName,
                            const char16_t* outputFolderPath);
    // A conversion of in-memory CSV text: no CSV path, no output folder.
    int SetUpDataConversion(const char16_t* deductionType, const char16_t* version,
                            const char16_t* propertyFolderPath, const char16_t* softwareName,
                            const char16_t* producerName);

    // After set-up. Makes this run's CSV report and definition (replacing
    // any earlier ones), reads the validation definition and then the CSV
    // file or text. 1 also when the run was cancelled while reading; 0 with
    // the file-level error or HCD6000E recorded.
    int LoadValidationAndCsv(const RunContext* job);
    // size: as CsvSource::ReadData takes it.
    int LoadValidationAndCsv(const VARIANT& csvData, const RunContext* job,
                             CsvSource::DataSize size = CsvSource::DataSize::kToMeasure);
    // After LoadValidationAndCsv: reads the template definition into the
    // same definition. 0 (HCD6000E) when called out of order.
    int LoadTemplate();
    // Checks every record; 1 when none has an error, else 0 with every
    // error found recorded.
    int CheckRecords(const RunContext* job);
    // Checks every record and builds the documents into store; 0 when any
    // record has an error (store then holds no documents).
    int CheckAndBuildDocuments(DocumentStore& store, const RunContext* job);
    // Proves every document's size and well-formedness, then (with an
    // output folder) writes the files and the result list; the store names
    // what it wrote. 1 when done or cancelled (a cancelled run leaves no
    // file of its own); 0 with HCD6062E, HCD6028E or HCD6000E recorded.
    int FinishOutput(DocumentStore& store, const RunContext* job);
    // Writes text as one file; 1, or 0 with the error recorded.
    int OutputFileConvData(const std::u16string& path, const std::u16string& text);
    // Deletes the files store names as written (nothing without an output
    // folder); 1.
    int DeleteFiles(DocumentStore& store);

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
    int CommonSetUp(const char16_t* deductionType, const char16_t* version,
                    const char16_t* propertyFolderPath, SetUpMode mode);
    // The validation definition file names the requested form and version.
    bool CheckDefinitionHeader();
    // Stores and checks the software name and the producer name.
    bool CheckNames(const char16_t* softwareName, const char16_t* producerName);
    bool CreateRunObjects();
    bool LoadDefinition(const std::u16string& path, DefinitionKind definitionKind,
                        int& columnCount);
    int CheckWellFormed(DocumentStore& store, const RunContext* job);
    int WriteFiles(DocumentStore& store, const RunContext* job);
    // The end of a file pass that is cancelled: no file of it stays; 1.
    static int DiscardCancelled(OutputStaging& staging, DocumentStore& store);
    // The end of a file pass that failed: the documents staged so far are
    // kept, unless the run has been cancelled meanwhile (then 1, as
    // DiscardCancelled); 0.
    static int KeepAfterFailure(OutputStaging& staging, DocumentStore& store,
                                const RunContext* job);

    std::unique_ptr<CsvRecordSet> recordSet_;
    std::unique_ptr<FormDefinition> definition_;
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
