// The top node of a definition tree (the report element). In the template
// tree it also writes whole documents into the document store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "output/DocumentStore.h"
#include "output/QoCDedDataDefineNode.h"

namespace tovrel {

class RunContext;

class QoCDedDataDefReport : public QoCDedDataDefineNode {
public:
    QoCDedDataDefReport() = default;
    ~QoCDedDataDefReport() override;

    void SetReportInfo(const std::u16string& reportId, const std::u16string& reportVR);
    // The run's grouping flag (FormTable) and the certificate kind and form
    // version that set-up checked (trimmed).
    void SetRunInfo(int groupingFlag, const std::u16string& kind, const std::u16string& version);

    using QoCDedDataDefineNode::WriteNode;
    // Writes one record into the store; false after a failure (the store has
    // been emptied or the unexpected error recorded).
    bool WriteNode(DocumentStore& store, const QoCDedGeneric* records, int32_t row,
                   const std::u16string& softwareName, const std::u16string& producerName,
                   const RunContext* job);
    bool NodeToEdit(std::u16string& documentText, const std::u16string& recordText,
                    const DocumentKey& key);
    // Throws when a marker was not found (npos).
    static void MakeUpRepetition(std::u16string& documentText, const std::u16string& recordText,
                                 size_t cutAt, size_t takeFrom);
    static bool AddRootTag(DocumentStore& store);
    bool AddClosingTag(DocumentStore& store);

    // True for a single-record document. producerName holds the caller's
    // name on entry and receives the one to use. A failure records the
    // unexpected error and throws, so that WriteNode fails.
    bool GetCsvContent(const QoCDedGeneric* records, int32_t row, DocumentKey& key,
                       std::u16string& resultLine, std::u16string& producerName);
    static std::u16string ToFileNamePart(const std::u16string& text);

    const std::u16string& ReportVersion() const { return reportVersion_; }
    bool IsTEG830() const { return teg830_; }
    // groupingFlag as the form table gives it: 1 grouped form, 0 not.
    bool IsGrouped() const { return groupingFlag_ == 1; }
    const std::map<DocumentKey, int32_t>& MergedRecordCounts() const { return mergedCounts_; }

private:
    // <root VR=".." id=".." page="1" sakuseiDay=".." sakuseiNM=".." softNM=".." xmlns...>
    static void AppendRootTag(std::u16string& target, std::u16string_view rootName,
                              std::u16string_view vr, std::u16string_view id,
                              std::u16string_view sakuseiDay, std::u16string_view sakuseiNM,
                              std::u16string_view softNM);

    std::u16string reportVersion_;
    bool teg830_ = false;
    std::map<DocumentKey, int32_t> mergedCounts_;
    int groupingFlag_ = 0;
    std::u16string kind_;
    std::u16string version_;
    // Derived once from the run's kind and version and the report id.
    std::u16string stylesheet_;
    const std::u16string_view* repeatTag_ = nullptr;
    std::u16string closingTag_;
    std::u16string recordText_;  // one top-level element of the record being written
};

}  // namespace tovrel
