#include "definition/FormDefinition.h"

#include <climits>
#include <new>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Text.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "definition/DefinitionBounds.h"
#include "definition/FormTable.h"
#include "definition/ReadDefinitionBytes.h"
#include "output/DefinitionNode.h"

namespace tovrel {

namespace {

constexpr char16_t kSystemId[] = u"Tovrel";
constexpr char16_t kEncoding[] = u"UTF-8";

// Leading decimal digits; 0 for an empty or non-numeric text. Saturates
// instead of overflowing, so an absurd count simply matches no record.
int ReadColumnNum(const std::u16string& text) {
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace

FormDefinition::FormDefinition(ErrorCollector& errors) : errors_(errors), parser_(errors) {}

// The trees keep copies of what they read, so the parser and the reports
// can be released in any order.
FormDefinition::~FormDefinition() = default;

// Reads the file and parses it with the cursor; an empty file is the
// unexpected error, a parse failure has been recorded by the parser.
bool FormDefinition::LoadAndParse(const std::u16string& path, const char* method) {
    // Set-up reads the validation file's header and the run then loads its
    // tree: one read and one parse serve both, for as long as the parser
    // holds the document (Terminate ends it).
    if (!parsedPath_.empty() && parsedPath_ == path && parser_.Rewind())
        return true;
    parsedPath_.clear();
    parsedBytes_.clear();
    std::string bytes = ReadDefinitionBytes(path);
    if (bytes.empty()) {
        TOVREL_UNEXPECTED(errors_, method);
        return false;
    }
    if (!DefinitionBounds::Hold(bytes, method)) {
        errors_.SetUnexpectedError();
        return false;
    }
    if (!parser_.Parse(bytes.c_str(), kSystemId, kEncoding))
        return false;
    parsedPath_ = path;
    parsedBytes_ = std::move(bytes);
    return true;
}

bool FormDefinition::Load(const std::u16string& path, DefinitionKind definitionKind,
                          const CsvRecordSet* recordSet, int& columnCount, NodeChecks checks) {
    constexpr const char* kMethod = "FormDefinition::Load";
    try {
        if (!LoadAndParse(path, kMethod))
            return false;

        if (!parser_.MoveToFirstChild())
            return true;  // no report element
        do {
            if (parser_.GetNodeName() == u"report") {
                reportId_ = parser_.GetAttribute(u"reportId");
                if (reportId_.empty()) {
                    TOVREL_UNEXPECTED(errors_, kMethod);
                    return false;
                }
                reportVersion_ = parser_.GetAttribute(u"reportVR");
                if (reportVersion_.empty()) {
                    TOVREL_UNEXPECTED(errors_, kMethod);
                    return false;
                }
                columnCount = ReadColumnNum(parser_.GetAttribute(u"columnNum"));
                groupingFlag_ = FormTable::GroupingFlagOf(reportId_);
            }

            auto created = std::make_unique<ReportNode>(errors_);
            ReportNode& report = *created;
            reports_.push_back(std::move(created));
            report.SetReportInfo(reportId_, reportVersion_);

            if (!ReadItems(report, definitionKind, recordSet, checks))
                return false;
        } while (parser_.MoveToNextSibling());
        // More trees of the same checks are made from these bytes.
        if (definitionKind == DefinitionKind::kValidation && checks == NodeChecks::kBuilt)
            validationBytes_ = parsedBytes_;
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, false);
    }
}

bool FormDefinition::ReadItems(ReportNode& report, DefinitionKind definitionKind,
                               const CsvRecordSet* recordSet, NodeChecks checks) {
    constexpr const char* kMethod = "FormDefinition::Load";
    if (!parser_.MoveToFirstChild())
        return true;  // a report without items
    do {
        if (parser_.GetNodeName() != u"item")
            continue;
        std::unique_ptr<DefinitionNode> node =
            DefinitionNode::CreateNode(&parser_, recordSet, checks, errors_);
        if (!node)
            return false;  // the node reader has reported why
        if (definitionKind == DefinitionKind::kValidation) {
            if (!report.AddToValidationTree(std::move(node)))
                return false;
        } else if (definitionKind == DefinitionKind::kTemplate) {
            if (!report.PlaceInTemplate(node)) {
                // Nothing is recorded for this case; the log names the item so
                // that the definition file can be put right.
                DebugLog::Write(__FILE__, __LINE__, kMethod,
                                u"テンプレート定義の項目を配置できません。id=\"" + node->Id() +
                                    u"\" parent=\"" + node->Parent() + u"\"");
                return false;
            }
        } else {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
    } while (parser_.MoveToNextSibling());
    if (!parser_.MoveToParent()) {
        TOVREL_UNEXPECTED(errors_, kMethod);
        return false;
    }
    return true;
}

bool FormDefinition::ReadHeader(const std::u16string& path, std::u16string& reportVR,
                                std::u16string& reportId) {
    constexpr const char* kMethod = "FormDefinition::ReadHeader";
    try {
        if (!LoadAndParse(path, kMethod))
            return false;
        if (!parser_.MoveToFirstChild() || parser_.GetNodeName() != u"report") {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        std::u16string id = parser_.GetAttribute(u"reportId");
        if (id.empty()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        std::u16string vr = parser_.GetAttribute(u"reportVR");
        if (vr.empty()) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        reportId = std::move(id);
        reportVR = std::move(vr);
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, false);
    }
}

void FormDefinition::SetCertificate(const std::u16string& kind, const std::u16string& version) {
    kind_ = TrimText(std::u16string_view(kind));
    version_ = TrimText(std::u16string_view(version));
    if (reports_.size() > 1)
        TemplateReport().SetRunInfo(groupingFlag_, kind_, version_);
}

namespace {

// The item elements below the report element the cursor stands on, into a
// validation tree.
bool ReadValidationItems(DomCursor& cursor, ReportNode& report, const CsvRecordSet* records,
                         ErrorCollector& errors) {
    if (!cursor.MoveToFirstChild())
        return true;  // a report without items
    do {
        if (cursor.GetNodeName() != u"item")
            continue;
        std::unique_ptr<DefinitionNode> node =
            DefinitionNode::CreateNode(&cursor, records, NodeChecks::kBuilt, errors);
        if (!node || !report.AddToValidationTree(std::move(node)))
            return false;  // the node reader has reported why
    } while (cursor.MoveToNextSibling());
    return true;
}

}  // namespace

std::unique_ptr<ReportNode> FormDefinition::BuildValidationTree(const CsvRecordSet* records,
                                                                ErrorCollector& errors) const {
    constexpr const char* kMethod = "FormDefinition::BuildValidationTree";
    try {
        if (validationBytes_.empty())
            return nullptr;
        DomCursor cursor(errors);  // terminated when it goes
        if (!cursor.Initialize() || !cursor.Parse(validationBytes_.c_str(), kSystemId, kEncoding))
            return nullptr;
        if (!cursor.MoveToFirstChild()) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return nullptr;
        }
        auto report = std::make_unique<ReportNode>(errors);
        if (cursor.GetNodeName() == u"report")
            report->SetReportInfo(cursor.GetAttribute(u"reportId"),
                                  cursor.GetAttribute(u"reportVR"));
        if (!ReadValidationItems(cursor, *report, records, errors))
            return nullptr;
        return report;
    } catch (...) {
        return CaughtUnexpected(errors, kMethod, std::unique_ptr<ReportNode>());
    }
}

}  // namespace tovrel
