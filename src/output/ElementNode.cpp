#include "output/ElementNode.h"

#include "common/Unexpected.h"

namespace tovrel {

std::optional<std::u16string> ElementNode::WriteNode(const RecordView* records, int32_t row) {
    std::u16string element;
    if (!AppendElement(records, row, element))
        return std::nullopt;
    return element;
}

// The element is written in place: open tag, value, children, closing tag.
// Whatever fails, or an empty element under rejectEmpty, is cut off again.
bool ElementNode::AppendElement(const RecordView* records, int32_t row, std::u16string& target) {
    const size_t start = target.size();
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED(errors_, "ElementNode::WriteNode");
            return false;
        }
        // Element names and the page text are written as the definition
        // holds them; only cell values are escaped (by the value).
        target += u'<';
        target += id_;
        if (pageFlag_) {
            target += u" page=\"";
            target += page_;
            target += u'"';
        }
        target += u'>';
        const size_t contentStart = target.size();

        if (!AppendValue(records, row, target)) {
            target.resize(start);
            return false;
        }
        for (const auto& child : children_) {
            if (!child->AppendElement(records, row, target)) {
                target.resize(start);
                return false;
            }
        }
        if (rejectEmpty_ && target.size() == contentStart) {
            target.resize(start);  // neither value nor children: left out
            return true;
        }
        target += u"</";
        target += id_;
        target += u'>';
        return true;
    } catch (...) {
        // Not the shared catch-all: the half-written element is taken back
        // out of the document before the failure is answered.
        target.resize(start);
        TOVREL_UNEXPECTED(errors_, "ElementNode::WriteNode");
        return false;
    }
}

}  // namespace tovrel
