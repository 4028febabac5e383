/*
 * Runs one conversion or check of a CSV file in steps that a caller starts one after the other.
 * Set-up trims and checks the arguments and derives the two definition paths. The loaders then
 * create a fresh report and definition, and validation works on that pair. Finalisation proves the
 * finished documents in the DocumentStore and, if an output folder is set, writes them with a
 * result list. Steps called before the objects they need exist record an unexpected error and
 * return 0. A cancelled finalisation returns 1 with the store's documents cleared, so 1 alone does
 * not prove that there is output.
 */
#include "pipeline/QoCDedDataManager.h"

#include <new>
#include <optional>
#include <set>

#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/QoCDedCommon.h"
#include "common/QoCValidResult.h"
#include "common/RunContext.h"
#include "common/Unexpected.h"
#include "csv/QoCDedCsvDedReport.h"
#include "definition/FormTable.h"
#include "definition/QoCDedDefinition.h"
#include "output/ResultLine.h"
#include "pipeline/OutputStaging.h"
#include "pipeline/WellFormedCheck.h"
#include "platform/FileNameKey.h"
#include "platform/FileSystem.h"
#include "platform/Utf8.h"
#include "validation/QoCDedValidator.h"

namespace tovrel {

namespace {

constexpr int32_t kArgumentRow = ValidResultEntry::kArgumentRow;
// The numbers follow the parameter order of the longer InitForMake and become the column of an
// argument's error. The shorter overload has no CSV path but keeps the same numbers, so a bad kind
// is reported in column 2 either way.
constexpr int32_t kCsvPathArg = 1;
constexpr int32_t kKindArg = 2;
constexpr int32_t kVersionArg = 3;
constexpr int32_t kFolderArg = 4;
constexpr int32_t kSoftwareNameArg = 5;
constexpr int32_t kProducerNameArg = 6;
constexpr int32_t kOutputFolderArg = 7;

// Put in front of a document only when WriteFiles builds the file text; the xml held in the store
// is left without it.
constexpr char16_t kXmlDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

QoCValidResult& Collector() {
    return QoCValidResult::GetInstance();
}

// Runs one check set on an argument; the failing item has recorded its
// error at row 99999 and the argument's column.
bool RunCheckSet(QoCDedValidator& validator, CheckSet set, const std::u16string& value,
                 int32_t argument) {
    // One validator serves several check sets in a row, so it is emptied before and after each. A
    // set that cannot be initialised counts as a failed check, and Validate is then not called.
    validator.Clear();
    const bool passed = validator.Initialize(set) && validator.Validate(value, 0, argument) == 0;
    validator.Clear();
    return passed;
}

// The file name must stay a plain name inside the output folder.
bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // The length 3 is given because the set itself contains a NUL: built from the bare literal,
    // the view would end before it and hold only the two slashes.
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
    // The insertion is test and reservation in one: it succeeds only if no earlier document of the
    // run holds the key.
    if (used.insert(FileNameKey::Of(name)).second)
        return name;
    // Counting starts at 2 because the plain name is the first. With "a.xml" requested three
    // times, the second call takes number 2, and the third finds 2 taken and gets 3. Numbered
    // names are reserved too, so a later document whose own name equals one of them is renumbered
    // in turn.
    for (unsigned n = 2;; ++n) {
        std::u16string candidate = OutputStaging::NumberedName(name, n);
        if (used.insert(FileNameKey::Of(candidate)).second)
            return candidate;
    }
}

// Terminates the definition's parser on every path out of a load.
class ParserSession {
public:
    // The parser is started during construction, and the result is kept for Started(). Callers
    // must ask before they use the parser.
    explicit ParserSession(QoCXDom& parser) : parser_(parser), started_(parser.Initialize()) {}
    // Runs even if Initialize reported failure.
    ~ParserSession() { parser_.Terminate(); }
    // A copy would terminate the same parser a second time.
    ParserSession(const ParserSession&) = delete;
    ParserSession& operator=(const ParserSession&) = delete;
    bool Started() const { return started_; }

private:
    // Not owned: the definition holding the parser must outlive the session, so it is declared
    // before it.
    QoCXDom& parser_;
    bool started_;
};

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// QoCDedCsvDedReport, and deleting through its unique_ptr needs the complete type.
QoCDedDataManager::QoCDedDataManager() = default;
QoCDedDataManager::~QoCDedDataManager() = default;

// The CSV path is checked before everything else, and the first argument that fails ends the
// set-up, so later arguments are not looked at. Fields stored up to then keep their values.
int QoCDedDataManager::InitForCheck(const char16_t* csvFilePath, const char16_t* deductionType,
                                    const char16_t* version, const char16_t* propertyFolderPath,
                                    SetUpMode mode) {
    try {
        csvFilePath_ = QoCDedCommon::TrimText(csvFilePath);
        QoCDedValidator validator;
        if (!RunCheckSet(validator, CheckSet::kCsvPath, csvFilePath_, kCsvPathArg))
            return 0;
        return CommonSetUp(deductionType, version, propertyFolderPath, mode);
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::InitForCheck", 0);
    }
}

int QoCDedDataManager::CommonSetUp(const char16_t* deductionType, const char16_t* version,
                                   const char16_t* propertyFolderPath, SetUpMode mode) {
    try {
        deductionType_ = QoCDedCommon::TrimText(deductionType);
        version_ = QoCDedCommon::TrimText(version);
        // A null folder is refused at once, before kind and version are checked; an empty text
        // gets as far as the last check set below.
        if (propertyFolderPath == nullptr) {
            Collector().AddError(HCD6011E, kArgumentRow, kFolderArg);
            return 0;
        }
        propertyFolderPath_ = QoCDedCommon::TrimText(propertyFolderPath);

        QoCDedValidator validator;
        if (!RunCheckSet(validator, CheckSet::kKind, deductionType_, kKindArg))
            return 0;
        // The kind must have a row in the form table with a form code in it, since both definition
        // file names are built from that code.
        const FormTableRow* form = FormTable::FindByKind(deductionType_);
        if (form == nullptr || form->form.empty()) {
            Collector().AddError(HCD6026E, kArgumentRow, kKindArg);
            return 0;
        }
        formCode_ = std::u16string(form->form);
        if (!RunCheckSet(validator, CheckSet::kVersion, version_, kVersionArg))
            return 0;

        // Form code "F01" and version "2" give "F01_2_vld.xml" and "F01_2_tpl.xml" in the
        // definition folder.
        const std::u16string stem = formCode_ + u"_" + version_;
        vldDefinitionPath_ = FileSystem::Join(propertyFolderPath_, stem + u"_vld.xml");
        tplDefinitionPath_ = FileSystem::Join(propertyFolderPath_, stem + u"_tpl.xml");

        // Without this test a missing folder would be reported as a missing definition file in the
        // version's column, 3, instead of as a folder error in column 4.
        if (FileSystem::PathExists(propertyFolderPath_)) {
            // A definition file that fails its check is blamed on the version argument, because
            // the version is part of the file's name.
            if (!RunCheckSet(validator, CheckSet::kVldPath, vldDefinitionPath_, kVersionArg))
                return 0;
            if (!CheckDefinitionHeader())
                return 0;
            if (mode == SetUpMode::kConvert) {
                if (!RunCheckSet(validator, CheckSet::kTplPath, tplDefinitionPath_, kVersionArg))
                    return 0;
                if (!CheckDefinitionHeader())
                    return 0;
            }
        }
        // For a missing folder the file checks above were skipped; this set
        // tells an empty folder text from a folder that is not there.
        if (!RunCheckSet(validator, CheckSet::kDefinitionFolder, propertyFolderPath_, kFolderArg))
            return 0;
        return 1;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::CommonSetUp", 0);
    }
}

// Reads form and version from the validation definition through a throwaway definition object, so
// definition_ is not touched during set-up.
bool QoCDedDataManager::CheckDefinitionHeader() {
    constexpr const char* kMethod = "QoCDedDataManager::CommonSetUp";
    std::u16string reportVR;
    std::u16string reportId;
    {
        // The session is declared after the header and so is destroyed first, while the parser it
        // refers to still exists. Both are gone before the comparisons below.
        QoCDedDefinition header;
        ParserSession session(header.Parser());
        if (!session.Started()) {
            TOVREL_UNEXPECTED(kMethod);
            return false;
        }
        if (!header.GetReportVR(vldDefinitionPath_, reportVR, reportId))
            return false;
    }
    // The path was built from formCode_, so another form inside the file is not the caller's
    // mistake and is recorded as an unexpected error. A differing version is reported against the
    // version argument.
    if (reportId != formCode_) {
        TOVREL_UNEXPECTED(kMethod);
        return false;
    }
    if (reportVR != version_) {
        Collector().AddError(HCD6022E, kArgumentRow, kVersionArg);
        return false;
    }
    // Set only after the comparison, so it equals version_ whenever it is filled here.
    fileFormVersion_ = reportVR;
    return true;
}

int QoCDedDataManager::InitForMake(const char16_t* csvFilePath, const char16_t* deductionType,
                                   const char16_t* version, const char16_t* propertyFolderPath,
                                   const char16_t* softwareName, const char16_t* producerName,
                                   const char16_t* outputFolderPath) {
    try {
        if (InitForCheck(csvFilePath, deductionType, version, propertyFolderPath,
                         SetUpMode::kConvert) != 1)
            return 0;
        // An empty folder is allowed and means that MakeDataFinalize leaves the documents in
        // memory. The overload without a CSV path does not set this field, so on a new object it
        // stays empty.
        outputFolderPath_ = QoCDedCommon::TrimText(outputFolderPath);
        if (!CheckNames(softwareName, producerName))
            return 0;
        if (!outputFolderPath_.empty()) {
            QoCDedValidator validator;
            if (!RunCheckSet(validator, CheckSet::kOutputFolder, outputFolderPath_,
                             kOutputFolderArg))
                return 0;
        }
        return 1;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::InitForMake", 0);
    }
}

int QoCDedDataManager::InitForMake(const char16_t* deductionType, const char16_t* version,
                                   const char16_t* propertyFolderPath, const char16_t* softwareName,
                                   const char16_t* producerName) {
    try {
        // No CSV path is stored or checked here; the data is expected through the VARIANT overload
        // of LoadCsvWithVldDefinition.
        if (CommonSetUp(deductionType, version, propertyFolderPath, SetUpMode::kConvert) != 1)
            return 0;
        return CheckNames(softwareName, producerName) ? 1 : 0;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::InitForMake", 0);
    }
}

bool QoCDedDataManager::CheckNames(const char16_t* softwareName, const char16_t* producerName) {
    softwareName_ = QoCDedCommon::TrimText(softwareName);
    producerName_ = QoCDedCommon::TrimText(producerName);
    QoCDedValidator validator;
    if (!RunCheckSet(validator, CheckSet::kSoftwareName, softwareName_, kSoftwareNameArg))
        return false;
    // The producer name is optional: an empty one skips its check, while the software name goes
    // through its check set even when empty.
    if (!producerName_.empty() &&
        !RunCheckSet(validator, CheckSet::kProducerName, producerName_, kProducerNameArg))
        return false;
    return true;
}

// Replaces the objects of any earlier load, so no definition or CSV data carries over between
// runs. Failures are recorded under the name of the public loader that called it.
bool QoCDedDataManager::CreateRunObjects() {
    try {
        csvReport_ = std::make_unique<QoCDedCsvDedReport>();
        definition_ = std::make_unique<QoCDedDefinition>();
        return true;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::LoadCsvWithVldDefinition", false);
    }
}

// Needs definition_ and csvReport_ to exist already: the CSV loaders create them first, and
// LoadTplDefinition tests for the definition. The parser is started and terminated once per load,
// so the template load starts it again.
bool QoCDedDataManager::LoadDefinition(const std::u16string& path, DefinitionKind definitionKind,
                                       int& columnCount) {
    ParserSession session(definition_->Parser());
    if (!session.Started()) {
        TOVREL_UNEXPECTED("QoCDedDataManager::LoadDefinition");
        return false;
    }
    // Node checks are built only for the validation definition; the template one is loaded without
    // them.
    const NodeChecks checks =
        definitionKind == DefinitionKind::kValidation ? NodeChecks::kBuilt : NodeChecks::kLeftOut;
    return definition_->CreateDefinition(path, definitionKind, csvReport_.get(), columnCount,
                                         checks);
}

int QoCDedDataManager::LoadCsvWithVldDefinition(const RunContext* job) {
    try {
        int columnCount = 0;
        // The definition has to be loaded before the CSV because it supplies the column count the
        // reader is given. A failure on the left skips everything after it.
        if (!CreateRunObjects() ||
            !LoadDefinition(vldDefinitionPath_, DefinitionKind::kValidation, columnCount))
            return 0;
        return csvReport_->ReadFile(csvFilePath_, deductionType_, columnCount, job) ? 1 : 0;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::LoadCsvWithVldDefinition", 0);
    }
}

int QoCDedDataManager::LoadCsvWithVldDefinition(const VARIANT& csvData, const RunContext* job,
                                                QoCDedCsvFile::DataSize size) {
    try {
        int columnCount = 0;
        // Same order as for a file; only the source of the CSV data differs.
        if (!CreateRunObjects() ||
            !LoadDefinition(vldDefinitionPath_, DefinitionKind::kValidation, columnCount))
            return 0;
        return csvReport_->ReadData(csvData, deductionType_, columnCount, job, size) ? 1 : 0;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::LoadCsvWithVldDefinition", 0);
    }
}

int QoCDedDataManager::LoadTplDefinition() {
    constexpr const char* kMethod = "QoCDedDataManager::LoadTplDefinition";
    try {
        // The form code comes from the set-up and the definition object from a CSV loader, so both
        // must have run before this.
        if (formCode_.empty() || !definition_) {
            TOVREL_UNEXPECTED(kMethod);
            return 0;
        }
        // The CSV is read with the validation definition's column count, so the template's is
        // dropped.
        int ignored = 0;
        return LoadDefinition(tplDefinitionPath_, DefinitionKind::kTemplate, ignored) ? 1 : 0;
    } catch (...) {
        return CaughtUnexpected(kMethod, 0);
    }
}

int QoCDedDataManager::ValidateCsv(const RunContext* job) {
    constexpr const char* kMethod = "QoCDedDataManager::ValidateCsv";
    try {
        if (!definition_ || !csvReport_) {
            TOVREL_UNEXPECTED(kMethod);
            return 0;
        }
        // The definition reports 0 for success, which is turned into this class's 1.
        return definition_->ValidateCsv(csvReport_.get(), job) == 0 ? 1 : 0;
    } catch (...) {
        return CaughtUnexpected(kMethod, 0);
    }
}

int QoCDedDataManager::ValidateCsvMakeData(DocumentStore& store, const RunContext* job) {
    constexpr const char* kMethod = "QoCDedDataManager::ValidateCsvMakeData";
    try {
        if (!definition_ || !csvReport_) {
            TOVREL_UNEXPECTED(kMethod);
            return 0;
        }
        // Kind and version must be handed over before the call below, which builds the documents.
        definition_->SetCertificate(deductionType_, version_);
        return definition_->ValidateCsvMakeData(store, csvReport_.get(), softwareName_,
                                                producerName_, job) == 0
                   ? 1
                   : 0;
    } catch (...) {
        return CaughtUnexpected(kMethod, 0);
    }
}

int QoCDedDataManager::MakeDataFinalize(DocumentStore& store, const RunContext* job) {
    constexpr const char* kMethod = "QoCDedDataManager::MakeDataFinalize";
    try {
        // An empty store is an error here, so a caller must not pass one whose documents a
        // cancellation has already cleared.
        if (store.keys.empty() || store.documents.empty()) {
            TOVREL_UNEXPECTED(kMethod);
            return 0;
        }
        // Size and well-formedness are proved for every document before the
        // first file is written, so a bad document leaves no output.
        for (const auto& [key, document] : store.documents) {
            if (RunContext::IsCancelled(job)) {
                store.ClearDocuments();
                return 1;
            }
            // The limit counts UTF-8 bytes, not UTF-16 units: 19922944 is 19 x 1024 x 1024, and a
            // document of exactly that size still passes.
            if (Utf8::LengthFromUtf16(document.xml) > kMaxXmlBytes) {
                Collector().AddError(HCD6062E, 0, 0);
                return 0;
            }
        }
        int wellFormed = CheckWellFormed(store, job);
        // Leaves with 0 for a failed check, or with 1 when a cancellation has emptied the store;
        // only checked documents go on to be written.
        if (wellFormed != 1 || store.documents.empty())
            return wellFormed;

        if (outputFolderPath_.empty())
            return 1;  // the documents stay in memory only
        return WriteFiles(store, job);
    } catch (...) {
        return CaughtUnexpected(kMethod, 0);
    }
}

int QoCDedDataManager::CheckWellFormed(DocumentStore& store, const RunContext* job) {
    // The texts are pointed to, not copied, so the store must stay unchanged until Run has
    // returned; the documents are cleared only after that.
    std::vector<const std::u16string*> texts;
    texts.reserve(store.documents.size());
    for (const auto& [key, document] : store.documents)
        texts.push_back(&document.xml);
    // The lambda lets the check ask for a cancel request while it is working.
    switch (WellFormedCheck::Run(texts, [job] { return RunContext::IsCancelled(job); })) {
        case WellFormedCheck::Outcome::kAllWellFormed:
            return 1;
        case WellFormedCheck::Outcome::kCancelled:
            store.ClearDocuments();
            return 1;
        case WellFormedCheck::Outcome::kFailed:
            break;
    }
    return 0;
}

// Every file goes to a temporary name first; only when all are complete,
// and the run has passed its last chance to be cancelled, are they moved
// into place (the documents replacing files of their names, the result list
// under a name no file has). A cancelled run thus never touches a file of
// the folder, and nothing of a failed write is left behind.
int QoCDedDataManager::WriteFiles(DocumentStore& store, const RunContext* job) {
    constexpr const char* kMethod = "QoCDedDataManager::MakeDataFinalize";
    // Declared outside the try block so that the handler below can still keep the documents
    // already staged.
    OutputStaging staging(outputFolderPath_);
    try {
        std::u16string resultText;
        std::set<std::u16string> usedNames;
        // Kept across the loop so that its buffer can be reused for the next document.
        std::u16string fileText;
        // The order of keys, not that of the document map, decides the order of lines in the
        // result list. A key without a document adds neither a file nor a line.
        for (const DocumentKey& key : store.keys) {
            auto found = store.documents.find(key);
            if (found != store.documents.end()) {
                // A reference into the store: a file name changed below is changed in the stored
                // result line as well.
                std::u16string& line = found->second.resultLine;
                const std::optional<ResultLine::Span> span = ResultLine::FileNameSpan(line);
                if (!span) {
                    TOVREL_UNEXPECTED(kMethod);
                    return KeepAfterFailure(staging, store, job);
                }
                const std::u16string name = line.substr(span->start, span->length);
                // The name comes from CSV cells: it may only name a file in
                // the output folder itself.
                if (!IsPlainFileName(name)) {
                    Collector().AddError(HCD6028E, 0, 0);
                    return KeepAfterFailure(staging, store, job);
                }
                const std::u16string written = DistinctFileName(name, usedNames);
                // The span was measured on the unchanged line, so it is still valid for this one
                // replacement. The replacement may be longer than the old name, as a number has
                // been added.
                if (written != name)
                    line.replace(span->start, span->length, written);

                fileText.assign(kXmlDeclaration);
                fileText += found->second.xml;
                if (!staging.StageDocument(written, Utf8::FromUtf16(fileText))) {
                    Collector().AddError(HCD6028E, 0, 0);
                    return KeepAfterFailure(staging, store, job);
                }
                // Added only after the file has been staged, so the list names no document whose
                // staging failed.
                resultText += line;
                resultText += u'\n';
            }
            if (RunContext::IsCancelled(job))
                return DiscardCancelled(staging, store);
        }

        if (!staging.StageResultList(QoCDedCommon::ConvToAnsi(resultText))) {
            // Reported like an XML file that cannot be written, so that the
            // failed run names its cause; the XML files stay.
            Collector().AddError(HCD6028E, 0, 0);
            return KeepAfterFailure(staging, store, job);
        }
        const std::u16string listName = ResultLine::ListName(
            QoCDedCommon::ConvToWide(QoCDedCommon::GetDateTimeText("yyyyMMdd", "HHmmss", false)));
        // The point of no return: a false result means that a cancel request came first and
        // everything staged is dropped. After a true result, files of the folder may be replaced.
        if (!RunContext::EndCancellation(job))
            return DiscardCancelled(staging, store);
        // Failures from here on return directly: cancellation has already been ended and the
        // documents have had their attempt at being moved, so KeepAfterFailure has nothing to add.
        if (!staging.KeepDocuments(store.writtenFiles)) {
            Collector().AddError(HCD6028E, 0, 0);
            return 0;
        }
        std::optional<std::u16string> listPath = staging.KeepResultList(listName);
        if (!listPath) {
            Collector().AddError(HCD6028E, 0, 0);
            return 0;
        }
        // The list joins the documents' paths so that DeleteFiles removes it along with them.
        store.writtenFiles.push_back(std::move(*listPath));
        return 1;
    } catch (...) {
        // Called only to record the error; the return value comes from the clean-up below, which
        // is 1 if the run turns out to have been cancelled.
        CaughtUnexpected(kMethod, 0);
        // What was completely written stays, as after any other failure.
        try {
            // Keeping files can itself throw, hence the second try around it.
            return KeepAfterFailure(staging, store, job);
        } catch (...) {
            return 0;  // the staging takes its temporary files away
        }
    }
}

int QoCDedDataManager::DiscardCancelled(OutputStaging& staging, DocumentStore& store) {
    staging.Discard();
    store.ClearDocuments();
    // A cancellation is not a failure: no error is recorded, and the emptied store is what tells
    // it from a finished run.
    return 1;
}

int QoCDedDataManager::KeepAfterFailure(OutputStaging& staging, DocumentStore& store,
                                        const RunContext* job) {
    // A run cancelled meanwhile keeps nothing; otherwise its outcome is now
    // the failure, whatever cancel request comes later.
    if (!RunContext::EndCancellation(job))
        return DiscardCancelled(staging, store);
    // The result is not needed, since the run has already failed and returns 0 either way.
    staging.KeepDocuments(store.writtenFiles);
    return 0;
}

// Writes a single text straight to the given path as UTF-8, without staging and without adding an
// XML declaration. Empty text is refused as an unexpected error before the file is touched.
int QoCDedDataManager::OutputFileConvData(const std::u16string& path, const std::u16string& text) {
    constexpr const char* kMethod = "QoCDedDataManager::OutputFileConvData";
    try {
        if (text.empty()) {
            TOVREL_UNEXPECTED(kMethod);
            return 0;
        }
        const std::string bytes = Utf8::FromUtf16(text);
        if (QoCDedCommon::WriteFileBytes(path, bytes.data(), bytes.size()) != 1) {
            Collector().AddError(HCD6028E, 0, 0);
            return 0;
        }
        return 1;
    } catch (...) {
        return CaughtUnexpected(kMethod, 0);
    }
}

int QoCDedDataManager::DeleteFiles(DocumentStore& store) {
    try {
        // Without an output folder WriteFiles is not reached, so there is nothing to remove.
        if (outputFolderPath_.empty())
            return 1;
        // The paths are those WriteFiles recorded, so files that were already in the folder under
        // other names are left alone. The list itself is not emptied.
        for (const std::u16string& path : store.writtenFiles)
            FileSystem::DeleteFile(path);
        return 1;
    } catch (...) {
        return CaughtUnexpected("QoCDedDataManager::DeleteFiles", 0);
    }
}

}  // namespace tovrel
