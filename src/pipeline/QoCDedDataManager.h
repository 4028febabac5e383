// The pipeline of one run: argument checks and set-up, loading definitions
// and CSV, validation and document building, output finalisation.
// Operations return 1 for success and 0 for failure, after recording their
// errors in the process-wide collector.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "definition/QoCDedDefinition.h"
#include "output/DocumentStore.h"
#include "platform/Variant.h"

namespace tovrel {

class RunContext;
class QoCDedCsvDedReport;
class OutputStaging;

// What the argument set-up is for; the values are those the callers pass.
enum class SetUpMode : int16_t {
    kCheck = 1,    // a check only: the template file is not looked for
    kConvert = 2,  // a conversion: the template file must exist as well
};

class QoCDedDataManager {
public:
    static constexpr size_t kMaxXmlBytes = 19922944;

    QoCDedDataManager();
    virtual ~QoCDedDataManager();

    // Text arguments may be null.
    int InitForCheck(const char16_t* csvFilePath, const char16_t* deductionType,
                     const char16_t* version, const char16_t* propertyFolderPath, SetUpMode mode);
    int InitForMake(const char16_t* csvFilePath, const char16_t* deductionType,
                    const char16_t* version, const char16_t* propertyFolderPath,
                    const char16_t* softwareName, const char16_t* producerName,
                    const char16_t* outputFolderPath);
    int InitForMake(const char16_t* deductionType, const char16_t* version,
                    const char16_t* propertyFolderPath, const char16_t* softwareName,
                    const char16_t* producerName);

    int LoadCsvWithVldDefinition(const RunContext* job);
    int LoadCsvWithVldDefinition(const VARIANT& csvData, const RunContext* job);
    int LoadTplDefinition();
    int ValidateCsv(const RunContext* job);
    int ValidateCsvMakeData(DocumentStore& store, const RunContext* job);
    int MakeDataFinalize(DocumentStore& store, const RunContext* job);
    int OutputFileConvData(const std::u16string& path, const std::u16string& text);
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

    std::unique_ptr<QoCDedCsvDedReport> csvReport_;
    std::unique_ptr<QoCDedDefinition> definition_;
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
