// An item of the template tree that writes one element of the document.
#pragma once

#include "output/DefinitionNode.h"

namespace tovrel {

// One element of the output document.
class ElementNode : public DefinitionNode {
public:
    std::u16string WriteNode(const RecordView* records, int32_t row, int32_t& ok) override;
    void AppendElement(const RecordView* records, int32_t row, int32_t& ok,
                       std::u16string& target) override;
};

}  // namespace tovrel
