/*
 * Builds nodes from the item elements a cursor stands on, links them into trees and runs CSV
 * records through those trees. CreateNode makes an ElementNode and has Initialize fill it;
 * AddToValidationTree then hangs it directly below a node, while PlaceInTemplate looks up its
 * parent by id from the root. CheckRecord walks down a tree and returns a message number;
 * AppendValue adds one node's text to a document that the whole tree shares. Failures go to the
 * collector that every node refers to, and callers see them as false, null, an empty optional or
 * HCD6000E.
 */
#include "output/DefinitionNode.h"

#include <limits>
#include <new>
#include <string>
#include <string_view>

#include <tovrel/platform/CodePage932.h>
#include "common/ErrorTable.h"
#include "common/Text.h"
#include "common/Unexpected.h"
#include "csv/RecordView.h"
#include "output/ElementNode.h"
#include "xml/DomCursor.h"
#include "xml/NestingLimit.h"

namespace tovrel {

namespace {

// Compared as text, so "01" or "1 " leaves an option off.
bool IsExactlyOne(const std::u16string& text) {
    return text == u"1";
}

// A record cell that the view cannot give means the definition and the
// record disagree about the columns; the run must not go on as if the cell
// were empty.
const std::string* CellOrFail(const RecordView& records, int32_t row, int32_t column,
                              ErrorCollector& errors) {
    const std::string* cell = records.GetColumnValue(row, column);
    if (cell == nullptr)
        TOVREL_UNEXPECTED(errors, "DefinitionNode::MakeNodeValue");
    return cell;
}

std::u16string TooDeepText(const DefinitionNode& node) {
    std::u16string text = u"テンプレート定義の階層が";
    for (const char c : std::to_string(kMaxNesting))
        text += static_cast<char16_t>(c);
    return text + u"を超えています。id=\"" + node.Id() + u"\" parent=\"" + node.Parent() + u"\"";
}

}  // namespace

// Reading stops at the first character that is no digit: "12a" gives 12, "-3" gives -3, and "+5"
// or " 7" gives 0.
int32_t DefinitionNode::ReadNumber(const std::u16string& text) {
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative)
        pos = 1;
    int64_t value = 0;
    // 2147483648, the magnitude of the smallest int32_t, so that a negative number can use the
    // full range.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        // Saturate instead of overflowing; such numbers name no column anyway.
        if (value < kLimit)
            value = value * 10 + (text[pos] - u'0');
    }
    // The last step of the loop can overshoot, up to 21474836479, which still fits 64 bits; here
    // it is cut back to the limit.
    if (value > kLimit)
        value = kLimit;
    if (negative)
        return static_cast<int32_t>(-value);
    // A positive number ends one lower than a negative one, at 2147483647.
    return static_cast<int32_t>(value < kLimit ? value : kLimit - 1);
}

std::unique_ptr<DefinitionNode> DefinitionNode::CreateNode(DomCursor* cursor,
                                                           const CsvRecordSet* records,
                                                           NodeChecks checks,
                                                           ErrorCollector& errors) {
    try {
        if (cursor == nullptr) {
            TOVREL_UNEXPECTED(errors, "DefinitionNode::CreateNode");
            return nullptr;
        }
        // Any other type is an unexpected error, not an element to skip.
        if (cursor->GetAttribute(u"type") != u"Normal") {
            TOVREL_UNEXPECTED(errors, "DefinitionNode::CreateNode");
            return nullptr;
        }
        std::unique_ptr<DefinitionNode> node = std::make_unique<ElementNode>(errors);
        if (!node->Initialize(cursor, records, checks))
            return nullptr;
        return node;
    } catch (...) {
        return CaughtUnexpected(errors, "DefinitionNode::CreateNode", nullptr);
    }
}

bool DefinitionNode::Initialize(DomCursor* cursor, const CsvRecordSet* records, NodeChecks checks) {
    try {
        if (cursor == nullptr) {
            TOVREL_UNEXPECTED(errors_, "DefinitionNode::Initialize");
            return false;
        }
        id_ = cursor->GetAttribute(u"id");
        parent_ = cursor->GetAttribute(u"parent");
        value_ = cursor->GetAttribute(u"value");

        if (checks == NodeChecks::kLeftOut) {
            removeLeadingPlusSign_ = IsExactlyOne(cursor->GetAttribute(u"removeLeadingPlusSign"));
            zeroSuppress_ = IsExactlyOne(cursor->GetAttribute(u"zeroSuppress"));
            // The file counts columns from 1, the record view from 0: "3" is stored as 2. Zero, a
            // negative number or unreadable text keeps the default 0, the first column.
            const int32_t refcol = ReadNumber(cursor->GetAttribute(u"refcol"));
            if (refcol > 0)
                refcol_ = refcol - 1;
            refval_ = cursor->GetAttribute(u"refval");
            rejectEmpty_ = IsExactlyOne(cursor->GetAttribute(u"rejectEmpty"));
            page_ = cursor->GetAttribute(u"page");
            // The text is kept whatever it says, but ElementNode writes a page attribute only when
            // this flag is set.
            pageFlag_ = page_ == u"1" || page_ == u"2";
        }

        const int32_t column = ReadNumber(cursor->GetAttribute(u"column"));
        // Without a positive number column_ stays -1, which AppendValue takes as "no cell of its
        // own".
        if (column > 0)
            column_ = column - 1;

        if (checks == NodeChecks::kLeftOut)
            return true;
        // column_ must be set by now, because the check list is given it. An element without child
        // nodes gets no validator, and CheckRecord then goes straight to the children.
        if (cursor->HasChildNodes()) {
            validator_ = std::make_unique<CheckList>();
            return validator_->Initialize(column_, *cursor, records, errors_);
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "DefinitionNode::Initialize", false);
    }
}

// Sets neither the position fields nor the id index, so PlaceInTemplate cannot find a node added
// here as a parent.
bool DefinitionNode::AddToValidationTree(std::unique_ptr<DefinitionNode> node) {
    try {
        if (!node) {
            TOVREL_UNEXPECTED(errors_, "DefinitionNode::AddToValidationTree");
            return false;
        }
        children_.push_back(std::move(node));
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "DefinitionNode::AddToValidationTree", false);
    }
}

bool DefinitionNode::PlaceInTemplate(std::unique_ptr<DefinitionNode>& node) {
    constexpr const char* kMethod = "DefinitionNode::PlaceInTemplate";
    try {
        if (!node) {
            TOVREL_UNEXPECTED(errors_, kMethod);
            return false;
        }
        DefinitionNode* parent = this;
        // The root's own id is tried before the index, so the root wins over any placed node with
        // the same id.
        if (node->parent_ != id_) {
            const auto found = placed_.find(node->parent_);
            if (found == placed_.end())
                return false;
            parent = found->second;
        }
        // The root has depth 0, so a parent at depth kMaxNesting would put the child one level too
        // deep.
        if (parent->depth_ >= kMaxNesting) {
            errors_.SetUnexpectedError();
            DebugLog::Write(__FILE__, __LINE__, kMethod, TooDeepText(*node));
            return false;
        }
        // Made room for first, so that a failed allocation leaves the node
        // with the caller and the index as it was.
        std::vector<std::unique_ptr<DefinitionNode>>& siblings = parent->children_;
        // Capacity grows 1, 3, 7 and so on; reserving just one more place each time could copy the
        // list for every child.
        if (siblings.size() == siblings.capacity())
            siblings.reserve(2 * siblings.size() + 1);
        DefinitionNode& placed = *node;
        // Done before the node is moved, since this can still throw. The index may hold plain
        // pointers: the nodes live on the heap and stay put when a list of children grows.
        const auto [known, added] = placed_.try_emplace(placed.id_, &placed);
        AppendPlaced(*parent, std::move(node));
        // Needs the position that AppendPlaced has just set. One comparison is enough, as
        // appending never changes the order of nodes already placed.
        if (!added && MetFirst(placed, *known->second))
            known->second = &placed;
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, kMethod, false);
    }
}

void DefinitionNode::AppendPlaced(DefinitionNode& parent, std::unique_ptr<DefinitionNode> node) {
    node->up_ = &parent;
    // Read before the push, so that it equals the node's index.
    node->slot_ = parent.children_.size();
    node->depth_ = parent.depth_ + 1;
    parent.children_.push_back(std::move(node));
}

bool DefinitionNode::MetFirst(const DefinitionNode& candidate, const DefinitionNode& known) {
    const DefinitionNode* a = &candidate;
    const DefinitionNode* b = &known;
    while (a->depth_ > b->depth_)
        a = a->up_;
    if (a == b)
        return false;  // known lies above the candidate
    while (b->depth_ > a->depth_)
        b = b->up_;
    if (a == b)
        return true;  // the candidate lies above known
    // Both are now at the same depth below one root, so the climb ends at the root's children at
    // the latest.
    while (a->up_ != b->up_) {
        a = a->up_;
        b = b->up_;
    }
    // The higher slot is the newer child: of two siblings in slots 0 and 1, the one in slot 1 is
    // met first.
    return a->slot_ > b->slot_;
}

MessageNo DefinitionNode::CheckRecord(const CsvSource* records, int32_t row) {
    try {
        // An error in the node's own column is returned at once, and its children are not checked
        // for this record.
        if (validator_) {
            const MessageNo r = validator_->CheckRecord(records, row, errors_);
            if (r != kNoError)
                return r;
        }
        MessageNo result = kNoError;
        for (const auto& child : children_) {
            const MessageNo c = child->CheckRecord(records, row);
            if (c == HCD6000E)
                return HCD6000E;
            // A later child without errors does not wipe out an earlier child's number.
            if (c != kNoError)
                result = c;
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(errors_, "DefinitionNode::CheckRecord", HCD6000E);
    }
}

std::optional<std::u16string> DefinitionNode::WriteNode(const RecordView* /*records*/,
                                                        int32_t /*row*/) {
    // An empty text, not nullopt: writing nothing counts as success.
    return std::u16string();
}

// Built on WriteNode, whereas ElementNode builds WriteNode on its own AppendElement. Without that
// override the two would call each other endlessly.
bool DefinitionNode::AppendElement(const RecordView* records, int32_t row, std::u16string& target) {
    std::optional<std::u16string> element = WriteNode(records, row);
    if (!element)
        return false;
    target += *element;
    return true;
}

std::optional<std::u16string> DefinitionNode::MakeNodeValue(const RecordView* records,
                                                            int32_t row) {
    std::u16string value;
    if (!AppendValue(records, row, value))
        return std::nullopt;
    return value;
}

bool DefinitionNode::AppendValue(const RecordView* records, int32_t row, std::u16string& target) {
    const size_t start = target.size();
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED(errors_, "DefinitionNode::MakeNodeValue");
            return false;
        }
        // A column takes precedence: value, refcol and refval matter only to a node without one.
        if (column_ >= 0) {
            const std::string* cell = CellOrFail(*records, row, column_, errors_);
            if (cell == nullptr)
                return false;
            std::string_view text = *cell;
            // The sign goes first so that the zeros behind it become leading ones: with both
            // options "+007" gives "7". Only one sign is removed.
            if (removeLeadingPlusSign_ && !text.empty() && text.front() == '+') {
                text.remove_prefix(1);
            }
            if (zeroSuppress_) {
                // A cell of zeros alone becomes empty, while "-05" stays as it is because it does
                // not start with a zero.
                const size_t first = text.find_first_not_of('0');
                text.remove_prefix(first == std::string_view::npos ? text.size() : first);
            }
            // Success with nothing added, which lets ElementNode leave the element out under
            // rejectEmpty.
            if (text.empty())
                return true;
            CodePage932::ToWide(text, wide_);
            AppendXmlEscaped(wide_, target);
            return true;
        }
        if (!value_.empty()) {
            const std::string* cell = CellOrFail(*records, row, refcol_, errors_);
            if (cell == nullptr)
                return false;
            CodePage932::ToWide(*cell, wide_);
            // The whole cell must match, with no sign or zeros removed. Otherwise nothing is added
            // and the call still succeeds.
            if (wide_ == refval_)
                target += value_;
        }
        return true;
    } catch (...) {
        // Not the shared catch-all: the half-written value is taken back out
        // of the document before the failure is answered.
        target.resize(start);
        TOVREL_UNEXPECTED(errors_, "DefinitionNode::MakeNodeValue");
        return false;
    }
}

}  // namespace tovrel
