// A node of a definition tree: what one item element says, its children
// and, in the validation tree, the validator of its column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "validation/CheckList.h"

namespace tovrel {

class DomCursor;
class CsvSource;
class CsvRecordSet;
class RecordView;

// Whether a node builds the item checks below its element: the nodes of the
// validation file do, the nodes of the template file leave them out and
// read the writing options instead. The values are those the definition
// loader has always passed (1 with checks, 0 without).
enum class NodeChecks : int {
    kLeftOut = 0,
    kBuilt = 1,
};

// A tree is read, checked and written by one run at a time, and records its
// failures in that run's collector, given when the node is made and not
// owned: it must outlive the node. The record set given to CreateNode and
// Initialize is not owned either and must outlive the node (the checks read
// it); the cursor and the record views of the other operations need live
// only for the call.
class DefinitionNode {
public:
    explicit DefinitionNode(ErrorCollector& errors) : errors_(errors) {}
    virtual ~DefinitionNode() = default;
    DefinitionNode(const DefinitionNode&) = delete;
    DefinitionNode& operator=(const DefinitionNode&) = delete;

    // checks: kBuilt when the validation file is read, kLeftOut for the
    // template. The node and its failures go to errors.
    static std::unique_ptr<DefinitionNode> CreateNode(DomCursor* cursor,
                                                      const CsvRecordSet* records,
                                                      NodeChecks checks, ErrorCollector& errors);
    bool Initialize(DomCursor* cursor, const CsvRecordSet* records, NodeChecks checks);

    bool AddToValidationTree(std::unique_ptr<DefinitionNode> node);
    // True when placed below the node whose id is node's parent (node is
    // then moved from). False when no node has that id (node unchanged),
    // and for a node that would lie more than kMaxNesting levels below this
    // node (not placed, the unexpected error recorded). Of several nodes
    // with that id, the parent is this node, else the first one met going
    // down from this node with the newest child first at every level. A
    // tree is grown by this call on its root alone, which keeps an index of
    // the nodes placed below it.
    [[nodiscard]] bool PlaceInTemplate(std::unique_ptr<DefinitionNode>& node);

    // The record's checks over the subtree: kNoError, the last message
    // number found (every error recorded), or HCD6000E, which stops the
    // checks at once. Virtual so that tests can stand in for a column's
    // checks.
    [[nodiscard]] virtual MessageNo CheckRecord(const CsvSource* records, int32_t row);
    // The element text of the node for a record; nullopt after a failure
    // (the unexpected error recorded). The base writes nothing.
    [[nodiscard]] virtual std::optional<std::u16string> WriteNode(const RecordView* records,
                                                                  int32_t row);
    // The node's own value for a record (escaped cell text, or value when
    // the reference cell holds refval); nullopt after a failure.
    [[nodiscard]] std::optional<std::u16string> MakeNodeValue(const RecordView* records,
                                                              int32_t row);

    // The same texts as WriteNode and MakeNodeValue, appended to target, so
    // that a tree writes a record without a temporary text per node. False
    // after a failure, target then left as it was.
    [[nodiscard]] virtual bool AppendElement(const RecordView* records, int32_t row,
                                             std::u16string& target);
    [[nodiscard]] bool AppendValue(const RecordView* records, int32_t row, std::u16string& target);

    const std::vector<std::unique_ptr<DefinitionNode>>& Children() const { return children_; }
    const CheckList* Validator() const { return validator_.get(); }
    int32_t Column() const { return column_; }
    const std::u16string& Id() const { return id_; }
    const std::u16string& Parent() const { return parent_; }
    const std::u16string& Value() const { return value_; }
    bool RemoveLeadingPlusSign() const { return removeLeadingPlusSign_; }
    bool ZeroSuppress() const { return zeroSuppress_; }
    bool RejectEmpty() const { return rejectEmpty_; }
    const std::u16string& RefVal() const { return refval_; }
    int32_t RefCol() const { return refcol_; }
    bool PageFlag() const { return pageFlag_; }
    const std::u16string& Page() const { return page_; }

    // Reads a decimal integer as the definition files write it: an optional
    // minus sign and the leading digits; 0 when the text does not start so.
    static int32_t ReadNumber(const std::u16string& text);

protected:
    // Appends node to parent's children and records where it lies.
    void AppendPlaced(DefinitionNode& parent, std::unique_ptr<DefinitionNode> node);
    // Whether the search of PlaceInTemplate meets candidate before known,
    // two nodes below this one: an ancestor first, else the one below the
    // newer child where their paths part. Walks at most the tree's depth.
    static bool MetFirst(const DefinitionNode& candidate, const DefinitionNode& known);

    ErrorCollector& errors_;
    std::unique_ptr<CheckList> validator_;
    std::vector<std::unique_ptr<DefinitionNode>> children_;
    int32_t column_ = -1;
    std::u16string id_;
    std::u16string parent_;
    std::u16string value_;
    bool removeLeadingPlusSign_ = false;
    bool zeroSuppress_ = false;
    bool rejectEmpty_ = false;
    std::u16string refval_;
    int32_t refcol_ = 0;
    bool pageFlag_ = false;
    std::u16string page_;

private:
    // Where PlaceInTemplate put this node: its parent, its place among the
    // parent's children (they are only ever appended) and its levels below
    // the root that placed it.
    const DefinitionNode* up_ = nullptr;
    size_t slot_ = 0;
    int depth_ = 0;
    // On a root: for each id of the nodes placed below it, the one its
    // search meets first. Searching the tree for every node instead costs
    // the square of the definition's size.
    std::unordered_map<std::u16string, DefinitionNode*> placed_;

    // AppendValue's conversion buffer, reused from record to record so
    // that writing a cell allocates nothing once it has grown. A tree writes
    // for one run at a time; a buffer kept per thread instead would be
    // destroyed at thread exit, which the Windows runtime does after it has
    // freed the thread's storage.
    std::u16string wide_;
};

}  // namespace tovrel
