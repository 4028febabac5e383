#include "pipeline/RunPipeline.h"

#include <new>
#include <optional>
#include <set>
#include <unordered_set>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/RunContext.h"
#include "common/Stamps.h"
#include "common/Text.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "definition/ColumnLabels.h"
#include "definition/FormDefinition.h"
#include "definition/FormTable.h"
#include "output/ResultLine.h"
#include "pipeline/OutputStaging.h"
#include "pipeline/RecordPass.h"
#include "pipeline/WellFormedAhead.h"
#include "pipeline/WellFormedCheck.h"
#include "platform/FileNameKey.h"
#include "platform/FileSystem.h"
#include "platform/Processors.h"
#include "validation/CheckList.h"

namespace tovrel {

namespace {

constexpr int32_t kArgumentRow = RecordedError::kArgumentRow;
constexpr int32_t kCsvPathArg = 1;
constexpr int32_t kKindArg = 2;
constexpr int32_t kVersionArg = 3;
constexpr int32_t kFolderArg = 4;
constexpr int32_t kSoftwareNameArg = 5;
constexpr int32_t kProducerNameArg = 6;
constexpr int32_t kOutputFolderArg = 7;

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Runs one check set on an argument; the failing item has recorded its
// error at row 99999 and the argument's column.
bool RunCheckSet(CheckList& validator, CheckSet set, const std::u16string& value, int32_t argument,
                 ErrorCollector& errors) {
    validator.Clear();
    const bool passed = validator.Initialize(set, errors) &&
                        validator.CheckArgument(value, argument, errors) == MessageNo::kNoError;
    validator.Clear();
    return passed;
}

// The file name must stay a plain name inside the output folder.
bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

// Two documents of one run can yield the same file name: grouping codes
// "A/B" and "A_B" both give "..._A_B_...", and a grouping code "00002" can
// meet the single-record document 00002 with the same field texts. A later
// document must not replace the file of an earlier one, so a name already
// written in this run gets "(2)", "(3)", ... before its extension (the
// first free one; the result line then names that file). Files left from
// earlier runs are replaced as before. Names are compared as the file
// system compares them (on Windows without regard to case); used holds
// their keys.
std::u16string DistinctFileName(const std::u16string& name, std::set<std::u16string>& used) {
    if (used.insert(FileNameKey::Of(name)).second)
        return name;
    for (unsigned n = 2;; ++n) {
        std::u16string candidate = OutputStaging::NumberedName(name, n);
        if (used.insert(FileNameKey::Of(candidate)).second)
            return candidate;
    }
}

// Terminates the definition's parser on every path out of a load.
class ParserSession {
public:
    explicit ParserSession(DomCursor& parser) : parser_(parser), started_(parser.Initialize()) {}
    ~ParserSession() { parser_.Terminate(); }
    ParserSession(const ParserSession&) = delete;
    ParserSession& operator=(const ParserSession&) = delete;
    bool Started() const { return started_; }

private:
    DomCursor& parser_;
    bool started_;
};

// Hands each finished single-record document to the staging's writers
// under the name its result line gives (WriteFiles takes the file written
// ahead only when the document keeps that name), and to the threads that
// prove documents well formed ahead. A document that cannot be handed over
// is simply written, or checked, later. Either helper may be missing.
class WritingAhead final : public DocumentSink {
public:
    WritingAhead(OutputStaging* staging, std::map<DocumentKey, size_t>& tickets,
                 WellFormedAhead* wellFormed)
        : staging_(staging), tickets_(tickets), wellFormed_(wellFormed) {}

    void Finished(const DocumentKey& key, const StoredDocument& document) noexcept override {
        if (wellFormed_ != nullptr)
            wellFormed_->Add(&document.xml);
        if (staging_ == nullptr)
            return;
        try {
            const std::optional<ResultLine::Span> span =
                ResultLine::FileNameSpan(document.resultLine);
            if (!span)
                return;
            const std::u16string name = document.resultLine.substr(span->start, span->length);
            if (!IsPlainFileName(name))
                return;
            // Not copied here: a writer reads the stored text until the
            // pass ends (StopBorrowing) or the documents go (Dropping).
            const std::optional<size_t> ticket =
                staging_->WriteAhead(name, kXmlDeclaration, document.xml);
            if (ticket)
                tickets_[key] = *ticket;
        } catch (...) {
            // Written by WriteFiles instead.
        }
    }

    // The threads proving and writing documents must let go of them
    // first; nothing written ahead is kept after the documents go.
    void Dropping() noexcept override {
        if (wellFormed_ != nullptr)
            wellFormed_->Stop();
        if (staging_ != nullptr)
            staging_->Discard();
    }

private:
    OutputStaging* staging_;
    std::map<DocumentKey, size_t>& tickets_;
    WellFormedAhead* wellFormed_;
};

// A pass's message number as the step's result.
StepResult PassResult(MessageNo result) {
    if (result == kNoError)
        return StepResult::kDone;
    return result == HCD6000E ? StepResult::kFailed : StepResult::kFoundErrors;
}

}  // namespace

RunPipeline::RunPipeline(ErrorCollector& errors) : errors_(errors) {}
RunPipeline::~RunPipeline() = default;

int32_t RunPipeline::RecordsRead() const {
    return recordSet_ ? recordSet_->RecordCount() : recordsRead_;
}

std::unique_ptr<CsvRecordSet> RunPipeline::TakeRecords() {
    return std::move(recordSet_);
}

int32_t RunPipeline::RecordsChecked() const {
    return pass_ ? pass_->CheckedRecords() : 0;
}

bool RunPipeline::SetUpCheck(const char16_t* csvFilePath, const char16_t* deductionType,
                             const char16_t* version, const char16_t* propertyFolderPath,
                             SetUpMode mode) {
    try {
        csvFilePath_ = TrimText(csvFilePath);
        CheckList validator;
        if (!RunCheckSet(validator, CheckSet::kCsvPath, csvFilePath_, kCsvPathArg, errors_))
            return false;
        return CommonSetUp(deductionType, version, propertyFolderPath, mode);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::SetUpCheck", false);
    }
}

bool RunPipeline::CommonSetUp(const char16_t* deductionType, const char16_t* version,
                              const char16_t* propertyFolderPath, SetUpMode mode) {
    try {
        deductionType_ = TrimText(deductionType);
        version_ = TrimText(version);
        if (propertyFolderPath == nullptr) {
            errors_.AddError(HCD6011E, kArgumentRow, kFolderArg);
            return false;
        }
        propertyFolderPath_ = TrimText(propertyFolderPath);

        CheckList validator;
        if (!RunCheckSet(validator, CheckSet::kKind, deductionType_, kKindArg, errors_))
            return false;
        const FormTableRow* form = FormTable::FindByKind(deductionType_);
        if (form == nullptr || form->form.empty()) {
            errors_.AddError(HCD6026E, kArgumentRow, kKindArg);
            return false;
        }
        formCode_ = std::u16string(form->form);
        if (!RunCheckSet(validator, CheckSet::kVersion, version_, kVersionArg, errors_))
            return false;

        vldDefinitionPath_ =
            DefinitionPath(propertyFolderPath_, formCode_, version_, DefinitionKind::kValidation);
        tplDefinitionPath_ =
            DefinitionPath(propertyFolderPath_, formCode_, version_, DefinitionKind::kTemplate);

        if (FileSystem::PathExists(propertyFolderPath_)) {
            if (!RunCheckSet(validator, CheckSet::kVldPath, vldDefinitionPath_, kVersionArg,
                             errors_))
                return false;
            if (!CheckDefinitionHeader())
                return false;
            if (mode == SetUpMode::kConvert) {
                if (!RunCheckSet(validator, CheckSet::kTplPath, tplDefinitionPath_, kVersionArg,
                                 errors_))
                    return false;
                if (!CheckDefinitionHeader())
                    return false;
            }
        }
        // For a missing folder the file checks above were skipped; this set
        // tells an empty folder text from a folder that is not there.
        if (!RunCheckSet(validator, CheckSet::kDefinitionFolder, propertyFolderPath_, kFolderArg,
                         errors_))
            return false;
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::CommonSetUp", false);
    }
}

bool RunPipeline::CheckDefinitionHeader() {
    constexpr const char* kMethod = "RunPipeline::CommonSetUp";
    std::u16string reportVR;
    std::u16string reportId;
    // The definition that reads the header keeps its parse for the run's
    // definition (CreateRunObjects), which then reads its tree without
    // reading and parsing the file again.
    if (!headerDefinition_) {
        auto header = std::make_unique<FormDefinition>(errors_);
        if (!header->Parser().Initialize()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        headerDefinition_ = std::move(header);
    }
    if (!headerDefinition_->ReadHeader(vldDefinitionPath_, reportVR, reportId)) {
        headerDefinition_.reset();
        return false;
    }
    if (reportId != formCode_) {
        TOVREL_UNEXPECTED(errors_, kMethod);
        return false;
    }
    if (reportVR != version_) {
        errors_.AddError(HCD6022E, kArgumentRow, kVersionArg);
        return false;
    }
    fileFormVersion_ = reportVR;
    return true;
}

bool RunPipeline::SetUpFileConversion(const char16_t* csvFilePath, const char16_t* deductionType,
                                      const char16_t* version, const char16_t* propertyFolderPath,
                                      const char16_t* softwareName, const char16_t* producerName,
                                      const char16_t* outputFolderPath) {
    try {
        if (!SetUpCheck(csvFilePath, deductionType, version, propertyFolderPath,
                        SetUpMode::kConvert))
            return false;
        outputFolderPath_ = TrimText(outputFolderPath);
        if (!CheckNames(softwareName, producerName))
            return false;
        if (!outputFolderPath_.empty()) {
            CheckList validator;
            if (!RunCheckSet(validator, CheckSet::kOutputFolder, outputFolderPath_,
                             kOutputFolderArg, errors_))
                return false;
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::SetUpFileConversion", false);
    }
}

bool RunPipeline::SetUpDataCheck(const char16_t* deductionType, const char16_t* version,
                                 const char16_t* propertyFolderPath) {
    try {
        return CommonSetUp(deductionType, version, propertyFolderPath, SetUpMode::kCheck);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::SetUpDataCheck", false);
    }
}

bool RunPipeline::SetUpDataConversion(const char16_t* deductionType, const char16_t* version,
                                      const char16_t* propertyFolderPath,
                                      const char16_t* softwareName, const char16_t* producerName) {
    try {
        if (!CommonSetUp(deductionType, version, propertyFolderPath, SetUpMode::kConvert))
            return false;
        return CheckNames(softwareName, producerName);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::SetUpDataConversion", false);
    }
}

bool RunPipeline::CheckNames(const char16_t* softwareName, const char16_t* producerName) {
    softwareName_ = TrimText(softwareName);
    producerName_ = TrimText(producerName);
    CheckList validator;
    if (!RunCheckSet(validator, CheckSet::kSoftwareName, softwareName_, kSoftwareNameArg, errors_))
        return false;
    if (!producerName_.empty() &&
        !RunCheckSet(validator, CheckSet::kProducerName, producerName_, kProducerNameArg, errors_))
        return false;
    return true;
}

bool RunPipeline::CreateRunObjects() {
    try {
        pass_.reset();  // it refers to the definition about to be replaced
        recordSet_ = std::make_unique<CsvRecordSet>(errors_);
        recordsRead_ = 0;
        definition_ = headerDefinition_ ? std::move(headerDefinition_)
                                        : std::make_unique<FormDefinition>(errors_);
        pass_ = std::make_unique<RecordPass>(*definition_, errors_);
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::LoadValidationAndCsv", false);
    }
}

bool RunPipeline::LoadDefinition(const std::u16string& path, DefinitionKind definitionKind,
                                 int& columnCount) {
    ParserSession session(definition_->Parser());
    if (!session.Started()) {
        TOVREL_UNEXPECTED(errors_, "RunPipeline::LoadDefinition");
        return false;
    }
    // The validation file's bytes stay in the definition: the record pass
    // may check on several threads, each with a tree of its own made from
    // them.
    const NodeChecks checks =
        definitionKind == DefinitionKind::kValidation ? NodeChecks::kBuilt : NodeChecks::kLeftOut;
    return definition_->Load(path, definitionKind, recordSet_.get(), columnCount, checks);
}

std::u16string RunPipeline::DefinitionPath(const std::u16string& folder, const std::u16string& form,
                                           const std::u16string& version, DefinitionKind kind) {
    const char16_t* suffix = kind == DefinitionKind::kValidation ? u"_vld.xml" : u"_tpl.xml";
    return FileSystem::Join(folder, form + u"_" + version + suffix);
}

bool RunPipeline::LoadValidation(int& columnCount) {
    try {
        return CreateRunObjects() &&
               LoadDefinition(vldDefinitionPath_, DefinitionKind::kValidation, columnCount);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::LoadValidation", false);
    }
}

std::map<int32_t, std::string> RunPipeline::ColumnNames() const {
    return definition_ ? ColumnLabels::Of(definition_->ValidationBytes())
                       : std::map<int32_t, std::string>();
}

bool RunPipeline::LoadValidationAndCsv(const RunContext* job) {
    try {
        int columnCount = 0;
        if (!CreateRunObjects() ||
            !LoadDefinition(vldDefinitionPath_, DefinitionKind::kValidation, columnCount))
            return false;
        return recordSet_->ReadFile(csvFilePath_, deductionType_, columnCount, job);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::LoadValidationAndCsv", false);
    }
}

bool RunPipeline::LoadValidationAndCsv(CsvInput text, const RunContext* job) {
    try {
        int columnCount = 0;
        if (!CreateRunObjects() ||
            !LoadDefinition(vldDefinitionPath_, DefinitionKind::kValidation, columnCount))
            return false;
        return recordSet_->ReadData(std::move(text), deductionType_, columnCount, job);
    } catch (...) {
        return CaughtUnexpected(errors_, "RunPipeline::LoadValidationAndCsv", false);
    }
}

bool RunPipeline::LoadTemplate() {
    constexpr const char* kMethod = "RunPipeline::LoadTemplate";
    try {
        if (formCode_.empty() || !definition_) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        int ignored = 0;
        return LoadDefinition(tplDefinitionPath_, DefinitionKind::kTemplate, ignored);
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, false);
    }
}

StepResult RunPipeline::CheckRecords(const RunContext* job) {
    constexpr const char* kMethod = "RunPipeline::CheckRecords";
    try {
        if (!definition_ || !recordSet_ || !pass_) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return StepResult::kFailed;
        }
        return PassResult(pass_->CheckAllRecords(recordSet_.get(), job));
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, StepResult::kFailed);
    }
}

StepResult RunPipeline::CheckAndBuildDocuments(DocumentStore& store, const RunContext* job) {
    constexpr const char* kMethod = "RunPipeline::CheckAndBuildDocuments";
    try {
        if (!definition_ || !recordSet_ || !pass_) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return StepResult::kFailed;
        }
        definition_->SetCertificate(deductionType_, version_);
        StartWritingAhead(store);
        const StepResult result = PassResult(pass_->CheckAndBuildAllRecords(
            store, recordSet_.get(), softwareName_, producerName_, job));
        // The documents not proved by now are checked after the pass.
        if (wellFormedAhead_)
            provedAhead_ = wellFormedAhead_->Finish();
        wellFormedAhead_.reset();
        // From here on the documents may go (a run cancelled between the
        // steps) while the writers still write.
        if (staging_)
            staging_->StopBorrowing();
        store.sink = nullptr;
        // A clean pass needs its records no more; the errors of a pass that
        // found some are told with their records' lines and cells.
        if (result == StepResult::kDone)
            ReleaseRecords();
        else
            StopWritingAhead();
        return result;
    } catch (...) {
        StopWritingAhead();
        store.sink = nullptr;
        return CaughtUnexpected(errors_, kMethod, StepResult::kFailed);
    }
}

void RunPipeline::ReleaseRecords() noexcept {
    recordsRead_ = recordSet_->RecordCount();
    recordSet_.reset();
}

void RunPipeline::StartWritingAhead(DocumentStore& store) {
    StopWritingAhead();
    const auto documents = static_cast<size_t>(recordSet_->RecordCount());
    const size_t writers = outputFolderPath_.empty() ? 0 : OutputStaging::WritersFor(documents);
    if (writers != 0) {
        staging_ = std::make_unique<OutputStaging>(outputFolderPath_);
        if (!staging_->StartWritingAhead(writers))
            staging_.reset();
    }
    const size_t provers = documents < OutputStaging::WriteAheadFrom()
                               ? 0
                               : WellFormedAhead::ThreadsFor(Processors::Available());
    if (provers != 0) {
        wellFormedAhead_ = std::make_unique<WellFormedAhead>();
        if (!wellFormedAhead_->Start(provers))
            wellFormedAhead_.reset();
    }
    if (!staging_ && !wellFormedAhead_)
        return;
    writingAhead_ =
        std::make_unique<WritingAhead>(staging_.get(), aheadTickets_, wellFormedAhead_.get());
    store.sink = writingAhead_.get();
}

void RunPipeline::StopWritingAhead() noexcept {
    wellFormedAhead_.reset();  // lets go of the documents first
    provedAhead_.clear();
    writingAhead_.reset();
    staging_.reset();  // removes what was written ahead
    aheadTickets_.clear();
}

StepResult RunPipeline::FinishOutput(DocumentStore& store, const RunContext* job) {
    constexpr const char* kMethod = "RunPipeline::FinishOutput";
    // Whatever way this step ends, what was written ahead and not moved
    // into place goes with it.
    writingAhead_.reset();
    std::unique_ptr<OutputStaging> ahead = std::move(staging_);
    std::unordered_set<const std::string*> proved;
    proved.swap(provedAhead_);
    try {
        if (store.keys.empty() || store.documents.empty()) {
            // A file without records (blank lines only) passes its check and
            // converts into nothing: no document, no file. Records without
            // documents would be a fault of the run itself.
            if (RecordsRead() == 0 && store.keys.empty() && store.documents.empty())
                return StepResult::kDone;
            TOVREL_UNEXPECTED(errors_, kMethod);
            return StepResult::kFailed;
        }
        // Size and well-formedness are proved for every document before the
        // first file is written, so a bad document leaves no output.
        for (const auto& [key, document] : store.documents) {
            if (RunContext::IsCancelled(job)) {
                store.ClearDocuments();
                return StepResult::kDone;
            }
            if (document.xml.size() > kMaxXmlBytes) {
                errors_.AddError(HCD6062E, 0, 0);
                return StepResult::kFailed;
            }
        }
        const StepResult wellFormed = CheckWellFormed(store, proved, job);
        if (wellFormed != StepResult::kDone)
            return wellFormed;

        if (outputFolderPath_.empty())
            return StepResult::kDone;  // the documents stay in memory only
        return WriteFiles(store, job, std::move(ahead));
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, StepResult::kFailed);
    }
}

StepResult RunPipeline::CheckWellFormed(DocumentStore& store,
                                        const std::unordered_set<const std::string*>& proved,
                                        const RunContext* job) {
    std::vector<const std::string*> texts;
    texts.reserve(store.documents.size() - std::min(proved.size(), store.documents.size()));
    for (const auto& [key, document] : store.documents)
        if (proved.count(&document.xml) == 0)
            texts.push_back(&document.xml);
    if (texts.empty())
        return StepResult::kDone;  // every one proved during the pass
    switch (WellFormedCheck::Run(
        texts, [job] { return RunContext::IsCancelled(job); }, errors_)) {
        case WellFormedCheck::Outcome::kAllWellFormed:
            return StepResult::kDone;
        case WellFormedCheck::Outcome::kCancelled:
            store.ClearDocuments();
            return StepResult::kCancelled;
        case WellFormedCheck::Outcome::kFailed:
            break;
    }
    return StepResult::kFailed;
}

// Every file goes to a temporary name first; only when all are complete,
// and the run has passed its last chance to be cancelled, are they moved
// into place (the documents replacing files of their names, the result list
// under a name no file has). A cancelled run thus never touches a file of
// the folder. A failed one leaves it as it was: what it moved into place is
// taken back and the files it replaced get their names again (see
// OutputStaging); only what the system would not undo stays, and is named
// in the written files.
StepResult RunPipeline::WriteFiles(DocumentStore& store, const RunContext* job,
                                   std::unique_ptr<OutputStaging> ahead) {
    constexpr const char* kMethod = "RunPipeline::FinishOutput";
    const std::unique_ptr<OutputStaging> owned =
        ahead ? std::move(ahead) : std::make_unique<OutputStaging>(outputFolderPath_);
    OutputStaging& staging = *owned;
    try {
        std::u16string resultText;
        std::set<std::u16string> usedNames;
        std::string fileText;
        for (const DocumentKey& key : store.keys) {
            auto found = store.documents.find(key);
            if (found != store.documents.end()) {
                std::u16string& line = found->second.resultLine;
                const std::optional<ResultLine::Span> span = ResultLine::FileNameSpan(line);
                if (!span) {
                    TOVREL_UNEXPECTED(errors_, kMethod);
                    return DiscardAfterFailure(staging, store, job);
                }
                const std::u16string name = line.substr(span->start, span->length);
                // The name comes from CSV cells: it may only name a file in
                // the output folder itself.
                if (!IsPlainFileName(name)) {
                    errors_.AddError(HCD6028E, 0, 0);
                    return DiscardAfterFailure(staging, store, job);
                }
                const std::u16string written = DistinctFileName(name, usedNames);
                if (written != name)
                    line.replace(span->start, span->length, written);

                fileText.assign(kXmlDeclaration);
                fileText += found->second.xml;
                const auto ticket = aheadTickets_.find(key);
                if (!staging.StageDocument(written, fileText,
                                           ticket != aheadTickets_.end()
                                               ? std::optional<size_t>(ticket->second)
                                               : std::nullopt)) {
                    errors_.AddError(HCD6028E, 0, 0);
                    return DiscardAfterFailure(staging, store, job);
                }
                resultText += line;
                resultText += u'\n';
            }
            if (RunContext::IsCancelled(job))
                return DiscardCancelled(staging, store);
        }

        if (!staging.StageResultList(CodePage932::ToAnsi(resultText))) {
            // Reported like an XML file that cannot be written, so that the
            // failed run names its cause.
            errors_.AddError(HCD6028E, 0, 0);
            return DiscardAfterFailure(staging, store, job);
        }
        const std::u16string listName =
            ResultLine::ListName(CodePage932::ToWide(LocalTimeText("yyyyMMdd", "HHmmss", false)));
        if (!RunContext::EndCancellation(job))
            return DiscardCancelled(staging, store);
        // From here the run's outcome is the failure or the success: no
        // cancel request changes it.
        if (!staging.KeepDocuments(store.writtenFiles)) {
            errors_.AddError(HCD6028E, 0, 0);
            return StepResult::kFailed;  // taken back: only what stays is named
        }
        std::optional<std::u16string> listPath = staging.KeepResultList(listName);
        if (!listPath) {
            errors_.AddError(HCD6028E, 0, 0);
            staging.RollBack(store.writtenFiles);
            return StepResult::kFailed;
        }
        staging.Commit();
        store.writtenFiles.push_back(std::move(*listPath));  // room reserved by KeepDocuments
        return StepResult::kDone;
    } catch (...) {
        CaughtUnexpected(errors_, kMethod, StepResult::kFailed);
        // As after any other failure: nothing of the run stays.
        try {
            return DiscardAfterFailure(staging, store, job);
        } catch (...) {
            staging.RollBack(store.writtenFiles);
            return StepResult::kFailed;  // the staging takes its temporary files away
        }
    }
}

StepResult RunPipeline::DiscardCancelled(OutputStaging& staging, DocumentStore& store) {
    staging.Discard();
    store.ClearDocuments();
    return StepResult::kCancelled;
}

StepResult RunPipeline::DiscardAfterFailure(OutputStaging& staging, DocumentStore& store,
                                            const RunContext* job) {
    // A run cancelled meanwhile ends cancelled; otherwise its outcome is now
    // the failure, whatever cancel request comes later.
    if (!RunContext::EndCancellation(job))
        return DiscardCancelled(staging, store);
    staging.RollBack(store.writtenFiles);
    return StepResult::kFailed;
}

bool RunPipeline::OutputFileConvData(const std::u16string& path, const std::u16string& text) {
    constexpr const char* kMethod = "RunPipeline::OutputFileConvData";
    try {
        if (text.empty()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        const std::string bytes = Utf8::FromUtf16(text);
        if (!FileSystem::WriteWholeFile(path, bytes.data(), bytes.size())) {
            errors_.AddError(HCD6028E, 0, 0);
            return false;
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, false);
    }
}

void RunPipeline::DeleteFiles(const DocumentStore& store) {
    try {
        if (outputFolderPath_.empty())
            return;
        for (const std::u16string& path : store.writtenFiles)
            FileSystem::DeleteFile(path);
    } catch (...) {
        CaughtUnexpected(errors_, "RunPipeline::DeleteFiles", false);
    }
}

}  // namespace tovrel
