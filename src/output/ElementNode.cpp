#include "output/ElementNode.h"

#include "common/Unexpected.h"

namespace tovrel {

std::u16string ElementNode::WriteNode(const RecordView* records, int32_t row, int32_t& ok) {
    std::u16string element;
    AppendElement(records, row, ok, element);
    return element;
}

// The element is written in place: open tag, value, children, closing tag.
// Whatever fails, or an empty element under rejectEmpty, is cut off again.
void ElementNode::AppendElement(const RecordView* records, int32_t row, int32_t& ok,
                                std::u16string& target) {
    const size_t start = target.size();
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED("ElementNode::WriteNode");
            ok = 0;
            return;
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

        AppendValue(records, row, ok, target);
        if (ok == 0) {
            target.resize(start);
            return;
        }
        for (const auto& child : children_) {
            child->AppendElement(records, row, ok, target);
            if (ok == 0) {
                target.resize(start);
                return;
            }
        }
        if (rejectEmpty_ && target.size() == contentStart) {
            target.resize(start);  // neither value nor children: left out
            return;
        }
        target += u"</";
        target += id_;
        target += u'>';
    } catch (...) {
        // Not the shared catch-all: the half-written element is taken back
        // out of the document, and the failure is answered through ok.
        target.resize(start);
        TOVREL_UNEXPECTED("ElementNode::WriteNode");
        ok = 0;
    }
}

}  // namespace tovrel
