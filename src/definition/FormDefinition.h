// The run's two definition trees (validation, template), read from the two
// definition files. One run at a time; the trees it hands out live as long
// as this object. The record set given to Load is not owned: the nodes'
// checks read it, so it must outlive this object. Its failures, and those
// of its trees and parser, go to the run's collector given when it is made,
// which must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/ReportNode.h"
#include "xml/DomCursor.h"

namespace tovrel {

class CsvRecordSet;

// Which of a form's two definition files is read; the values are those the
// callers have always passed.
enum class DefinitionKind : int {
    kValidation = 1,  // the checks of every column (the "_vld" file)
    kTemplate = 2,    // the XML the records fill (the "_tpl" file)
};

class FormDefinition {
public:
    explicit FormDefinition(ErrorCollector& errors);
    ~FormDefinition();
    FormDefinition(const FormDefinition&) = delete;
    FormDefinition& operator=(const FormDefinition&) = delete;

    // Reads one definition file (the parser must be initialised) and adds
    // its report tree, which this object owns, to Reports(); columnCount
    // receives the file's column count. checks: kBuilt builds the item
    // checks (with the validation file), kLeftOut leaves them out (with the
    // template file). False with HCD6000E recorded; a tree read before
    // stays, a partly read one may stay as well and is not to be used.
    bool Load(const std::u16string& path, DefinitionKind definitionKind,
              const CsvRecordSet* recordSet, int& columnCount, NodeChecks checks);
    // The form version and report id a definition file names; false with
    // HCD6000E recorded when the file cannot be read or names none. While
    // the parser is not terminated, a Load or ReadHeader of the same path
    // takes the document this one parsed instead of reading the file again.
    bool ReadHeader(const std::u16string& path, std::u16string& reportVR, std::u16string& reportId);

    // The certificate kind and form version that set-up checked (trimmed);
    // handed to the template report before documents are written.
    void SetCertificate(const std::u16string& kind, const std::u16string& version);

    DomCursor& Parser() { return parser_; }
    // The form table's flag: 1 when records of the form may share a
    // grouping code (one document per code), else 0.
    int GroupingFlag() const { return groupingFlag_; }
    bool IsGrouped() const { return groupingFlag_ == 1; }
    const std::vector<std::unique_ptr<ReportNode>>& Reports() const { return reports_; }
    // The validation file's report comes first, the template file's second;
    // each exists once its file has been loaded.
    ReportNode& ValidationReport() const { return *reports_[0]; }
    ReportNode& TemplateReport() const { return *reports_[1]; }
    // As SetCertificate took them; empty before.
    const std::u16string& Kind() const { return kind_; }
    const std::u16string& Version() const { return version_; }
    const std::u16string& ReportId() const { return reportId_; }
    const std::u16string& ReportVersion() const { return reportVersion_; }

    // Whether a Load of a validation file (kValidation, kBuilt) has kept
    // its bytes, from which BuildValidationTree makes more trees.
    bool KeepsValidationBytes() const { return !validationBytes_.empty(); }
    // Those bytes; empty when none are kept.
    const std::string& ValidationBytes() const { return validationBytes_; }
    // Another tree of the kept validation file's first report, owned by the
    // caller: its checks read records and record into errors, which must
    // outlive it. Null when no bytes are kept (nothing recorded) or after a
    // failure (recorded in errors). Starts a parser of its own, so any
    // thread may call it while nothing else changes this object.
    std::unique_ptr<ReportNode> BuildValidationTree(const CsvRecordSet* records,
                                                    ErrorCollector& errors) const;

private:
    bool LoadAndParse(const std::u16string& path, const char* method);
    // The item elements below the report element the cursor stands on.
    bool ReadItems(ReportNode& report, DefinitionKind definitionKind, const CsvRecordSet* recordSet,
                   NodeChecks checks);
    ErrorCollector& errors_;
    std::vector<std::unique_ptr<ReportNode>> reports_;
    std::u16string reportId_;
    std::u16string reportVersion_;
    DomCursor parser_;
    // The file whose document the parser holds from the last successful
    // parse; empty when none.
    std::u16string parsedPath_;
    int groupingFlag_ = 0;
    std::u16string kind_;
    std::u16string version_;

    // The bytes of the document the parser holds (parsedPath_'s).
    std::string parsedBytes_;
    // The validation file as Load read it; empty when none.
    std::string validationBytes_;
};

}  // namespace tovrel
