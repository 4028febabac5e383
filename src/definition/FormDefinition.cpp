#include "definition/FormDefinition.h"

#include <climits>
#include <new>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/RunContext.h"
#include "common/Text.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "definition/FormTable.h"
#include "definition/GroupValueTable.h"
#include "definition/ReadDefinitionBytes.h"
#include "output/DefinitionNode.h"
#include "platform/CodePage932.h"

namespace tovrel {

namespace {

constexpr char16_t kSystemId[] = u"Tovrel";
constexpr char16_t kEncoding[] = u"UTF-8";
constexpr int32_t kGroupLimit = 100;
constexpr int32_t kDonorGroupLimit = 1010;  // kind "004"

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

std::string_view CellView(const CsvRecordSet& report, int32_t record, int column) {
    const std::string* cell = report.GetCell(record, column);
    return cell != nullptr ? std::string_view(*cell) : std::string_view();
}

}  // namespace

FormDefinition::FormDefinition() = default;

// The trees keep copies of what they read, so the parser and the reports
// can be released in any order.
FormDefinition::~FormDefinition() = default;

// Reads the file and parses it with the cursor; an empty file is the
// unexpected error, a parse failure has been recorded by the parser.
bool FormDefinition::LoadAndParse(const std::u16string& path, const char* method) {
    const std::string bytes = ReadDefinitionBytes(path);
    if (bytes.empty()) {
        TOVREL_UNEXPECTED(method);
        return false;
    }
    return parser_.Parse(bytes.c_str(), kSystemId, kEncoding);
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
                    TOVREL_UNEXPECTED(kMethod);
                    return false;
                }
                reportVersion_ = parser_.GetAttribute(u"reportVR");
                if (reportVersion_.empty()) {
                    TOVREL_UNEXPECTED(kMethod);
                    return false;
                }
                columnCount = ReadColumnNum(parser_.GetAttribute(u"columnNum"));
                groupingFlag_ = FormTable::GroupingFlagOf(reportId_);
            }

            auto created = std::make_unique<ReportNode>();
            ReportNode& report = *created;
            reports_.push_back(std::move(created));
            report.SetReportInfo(reportId_, reportVersion_);

            if (!ReadItems(report, definitionKind, recordSet, checks))
                return false;
        } while (parser_.MoveToNextSibling());
        return true;
    } catch (...) {
        return CaughtUnexpected(kMethod, false);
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
            DefinitionNode::CreateNode(&parser_, recordSet, checks);
        if (!node)
            return false;  // the node reader has reported why
        if (definitionKind == DefinitionKind::kValidation) {
            if (!report.AddToValidationTree(std::move(node)))
                return false;
        } else if (definitionKind == DefinitionKind::kTemplate) {
            if (report.PlaceInTemplate(node, 0) != 1) {
                // Nothing is recorded for this case; the log names the item so
                // that the definition file can be put right.
                DebugLog::Write(__FILE__, __LINE__, kMethod,
                                u"テンプレート定義の項目を配置できません。id=\"" + node->Id() +
                                    u"\" parent=\"" + node->Parent() + u"\"");
                return false;
            }
        } else {
            TOVREL_UNEXPECTED(kMethod);
            return false;
        }
    } while (parser_.MoveToNextSibling());
    if (!parser_.MoveToParent()) {
        TOVREL_UNEXPECTED(kMethod);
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
            TOVREL_UNEXPECTED(kMethod);
            return false;
        }
        std::u16string id = parser_.GetAttribute(u"reportId");
        if (id.empty()) {
            TOVREL_UNEXPECTED(kMethod);
            return false;
        }
        std::u16string vr = parser_.GetAttribute(u"reportVR");
        if (vr.empty()) {
            TOVREL_UNEXPECTED(kMethod);
            return false;
        }
        reportId = std::move(id);
        reportVR = std::move(vr);
        return true;
    } catch (...) {
        return CaughtUnexpected(kMethod, false);
    }
}

void FormDefinition::SetCertificate(const std::u16string& kind, const std::u16string& version) {
    kind_ = TrimText(std::u16string_view(kind));
    version_ = TrimText(std::u16string_view(version));
    if (reports_.size() > 1)
        TemplateReport().SetRunInfo(groupingFlag_, kind_, version_);
}

void FormDefinition::StartPass(const CsvRecordSet& recordSet) {
    interRecordErrors_.Clear();
    recordCounts_.clear();
    firstValues_.clear();
    fileKindCode_ = CodePage932::ToWide(CellView(recordSet, 0, 0));
}

int32_t FormDefinition::CheckRecord(CsvRecordSet& recordSet, int32_t recordIndex, int32_t& result) {
    int32_t r = ValidationReport().CheckRecord(&recordSet, recordIndex);
    if (r == HCD6000E)
        return HCD6000E;
    if (r != 0)
        result = r;

    // A record that failed any check of its own takes no part in the checks
    // across records, so the first error-free record of a code is its
    // reference.
    if (IsGrouped() && !CellView(recordSet, recordIndex, 1).empty() &&
        !ErrorCollector::GetInstance().HasErrorInRow(recordIndex + 1)) {
        r = CheckAcrossRecords(&recordSet, recordIndex);
        if (r == HCD6000E)
            return HCD6000E;
        if (r != 0)
            result = r;
    }
    return 0;
}

int32_t FormDefinition::CheckAllRecords(CsvRecordSet* recordSet, const RunContext* job) {
    constexpr const char* kMethod = "FormDefinition::CheckAllRecords";
    try {
        if (recordSet == nullptr || reports_.empty()) {
            TOVREL_UNEXPECTED(kMethod);
            return HCD6000E;
        }
        StartPass(*recordSet);
        bool cancelled = false;
        return PassOverRecords(
            *recordSet, job, [](int32_t) { return true; }, cancelled);
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E);
    }
}

int32_t FormDefinition::PassOverRecords(CsvRecordSet& recordSet, const RunContext* job,
                                        const std::function<bool(int32_t)>& afterChecks,
                                        bool& cancelled) {
    const int32_t count = recordSet.RecordCount();
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (CheckRecord(recordSet, i, result) == HCD6000E || !afterChecks(i))
            return HCD6000E;
        RunContext::ReportProgress(job, i + 1, count);
        if (RunContext::IsCancelled(job)) {
            ErrorCollector::GetInstance().Clear();
            interRecordErrors_.Clear();
            cancelled = true;
            break;
        }
    }
    if (interRecordErrors_.HasErrors())
        ErrorCollector::AddErrors(interRecordErrors_.GetErrorList());
    return result;
}

int32_t FormDefinition::CheckAndBuildAllRecords(DocumentStore& output, CsvRecordSet* recordSet,
                                                const std::u16string& softwareName,
                                                const std::u16string& producerName,
                                                const RunContext* job) {
    constexpr const char* kMethod = "FormDefinition::CheckAndBuildAllRecords";
    try {
        if (recordSet == nullptr || reports_.size() < 2) {
            TOVREL_UNEXPECTED(kMethod);
            return HCD6000E;
        }
        StartPass(*recordSet);
        if (!recordSet->CopyRecords()) {
            TOVREL_UNEXPECTED(kMethod);
            return HCD6000E;
        }
        const RecordView* generic = recordSet->View();
        if (generic == nullptr) {
            TOVREL_UNEXPECTED(kMethod);
            return HCD6000E;
        }
        ReportNode& templateReport = TemplateReport();
        if (!kind_.empty())
            templateReport.SetRunInfo(groupingFlag_, kind_, version_);

        const ErrorCollector& collector = ErrorCollector::GetInstance();
        // From the first error on nothing more is converted and what was
        // converted is dropped; checking goes on to the last record.
        const auto convert = [&](int32_t i) {
            if (!collector.HasErrors() && !interRecordErrors_.HasErrors())
                return templateReport.WriteNode(output, generic, i, softwareName, producerName,
                                                job);
            if (!output.keys.empty() || !output.documents.empty() || !output.grouping.empty())
                output.ClearDocuments();
            return true;
        };
        bool cancelled = false;
        const int32_t result = PassOverRecords(*recordSet, job, convert, cancelled);
        if (cancelled)
            output.ClearDocuments();
        if (result == HCD6000E)
            return HCD6000E;
        if (!output.documents.empty()) {
            ReportNode::AddDeferredRoots(output);
            if (!templateReport.CloseDocuments(output))
                return HCD6000E;
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E);
    }
}

int32_t FormDefinition::CheckAcrossRecords(const CsvRecordSet* recordSet, int32_t recordIndex) {
    constexpr const char* kMethod = "FormDefinition::CheckAcrossRecords";
    try {
        if (recordSet == nullptr) {
            TOVREL_UNEXPECTED(kMethod);
            return HCD6000E;
        }
        const int32_t row = recordIndex + 1;
        const std::string* code = recordSet->GetCell(recordIndex, 1);
        if (code == nullptr)
            return 0;

        // Count. Records beyond the limit are each reported and not counted.
        auto counted = recordCounts_.find(*code);
        if (counted == recordCounts_.end()) {
            recordCounts_.emplace(*code, 1);
        } else {
            const bool donor = fileKindCode_ == u"004";
            if (counted->second >= (donor ? kDonorGroupLimit : kGroupLimit)) {
                const int32_t messageNo = donor ? HCD6160E : HCD6027E;
                interRecordErrors_.AddError(messageNo, row, 0);
                return messageNo;
            }
            ++counted->second;
        }

        // Agreement with the first record of the code.
        const GroupValueRow* columns = GroupValueTable::Find(CellView(*recordSet, recordIndex, 0));
        if (columns == nullptr)
            return 0;
        auto first = firstValues_.find(*code);
        if (first == firstValues_.end()) {
            std::vector<std::string> values;
            values.reserve(static_cast<size_t>(columns->valueCount));
            for (const GroupValueEntry& entry : columns->entries)
                for (int column : entry.columns)
                    values.emplace_back(CellView(*recordSet, recordIndex, column));
            firstValues_.emplace(*code, std::move(values));
            return 0;
        }
        const std::vector<std::string>& stored = first->second;
        int32_t result = 0;
        size_t position = 0;
        for (const GroupValueEntry& entry : columns->entries) {
            bool differs = false;
            for (int column : entry.columns) {
                const std::string_view reference = position < stored.size()
                                                       ? std::string_view(stored[position])
                                                       : std::string_view();
                if (CellView(*recordSet, recordIndex, column) != reference)
                    differs = true;
                ++position;
            }
            if (differs) {
                interRecordErrors_.AddError(HCD6064E, row, entry.columns.front() + 1);
                result = HCD6064E;
            }
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
