// An item of the template tree that writes one element of the document.
#pragma once

#include "output/DefinitionNode.h"

namespace tovrel {

// One element of the output document. As its tree: one run at a time.
class ElementNode : public DefinitionNode {
public:
    using DefinitionNode::DefinitionNode;

    std::optional<std::u16string> WriteNode(const RecordView* records, int32_t row) override;
    bool AppendElement(const RecordView* records, int32_t row, std::u16string& target) override;
};

}  // namespace tovrel
