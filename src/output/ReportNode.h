// The top node of a definition tree (the report element). In the template
// tree it also writes whole documents into the document store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "output/DefinitionNode.h"
#include "output/DocumentStore.h"

namespace tovrel {

// As every node, used by one run at a time; stores and record views passed
// in need live only for the call.
class ReportNode : public DefinitionNode {
public:
    using DefinitionNode::DefinitionNode;

    void SetReportInfo(const std::u16string& reportId, const std::u16string& reportVR);
    // The run's grouping flag (FormTable) and the certificate kind and form
    // version that set-up checked (trimmed).
    void SetRunInfo(int groupingFlag, const std::u16string& kind, const std::u16string& version);

    using DefinitionNode::WriteNode;
    // Writes one record into the store; false after a failure (the store has
    // been emptied or the unexpected error recorded).
    bool WriteNode(DocumentStore& store, const RecordView* records, int32_t row,
                   const std::u16string& softwareName, const std::u16string& producerName);
    // Merges a record's page element (UTF-8) into its two-page document
    // (UTF-8); false when the element is of the other page.
    bool JoinRecord(std::string& documentText, std::string_view recordText, const DocumentKey& key);
    // Throws when a marker was not found (npos).
    void InsertRepeatedBlock(std::string& documentText, std::string_view recordText, size_t cutAt,
                             size_t takeFrom);
    bool AddDeferredRoots(DocumentStore& store);
    bool CloseDocuments(DocumentStore& store);

    // True for a single-record document. producerName holds the caller's
    // name on entry and receives the one to use. A failure records the
    // unexpected error and throws, so that WriteNode fails.
    bool KeyAndResultLine(const RecordView* records, int32_t row, DocumentKey& key,
                          std::u16string& resultLine, std::u16string& producerName);
    static std::u16string ToFileNamePart(const std::u16string& text);

    const std::u16string& ReportVersion() const { return reportVersion_; }
    bool IsTEG830() const { return teg830_; }
    // groupingFlag as the form table gives it: 1 grouped form, 0 not.
    bool IsGrouped() const { return groupingFlag_ == 1; }
    const std::map<DocumentKey, int32_t>& MergedRecordCounts() const { return mergedCounts_; }

private:
    // The shared step of every record: each top-level node's text goes into
    // xml, whole (direct), merged into its page (the two-page form) or as
    // the repeated block of the table forms. False when a node failed (the
    // store has been emptied); throws when nothing took the record.
    bool AppendRecord(DocumentStore& store, const RecordView* records, int32_t row,
                      const DocumentKey& key, std::string& xml, bool direct);
    // The table forms: text joins the document when it holds the block.
    void AppendRepeatedBlock(std::string& xml, std::string_view text) const;
    // A grouped kind "003" document whose records name different producers
    // is marked, for AddDeferredRoots.
    static void NoteGroupProducer(DocumentStore& store, const DocumentKey& key,
                                  const std::u16string& producer);
    // Stores a new document under key: with its root element, or for a
    // grouped kind "003" document with the root element deferred.
    void StartDocument(DocumentStore& store, DocumentKey key, bool single,
                       const std::u16string& producer, const std::u16string& software,
                       StoredDocument fresh);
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
    std::optional<std::string> repeatTag_;  // UTF-8; nothing for the forms without a block
    std::string closingTag_;                // UTF-8
    std::u16string recordText_;             // one top-level element of the record being written
};

}  // namespace tovrel
