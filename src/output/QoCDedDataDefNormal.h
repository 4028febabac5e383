// An item of the template tree that writes one element of the document.
#pragma once

#include "output/QoCDedDataDefineNode.h"

namespace tovrel {

// One element of the output document.
class QoCDedDataDefNormal : public QoCDedDataDefineNode {
public:
    QoCDedDataDefNormal() = default;
    ~QoCDedDataDefNormal() override = default;

    std::u16string WriteNode(const QoCDedGeneric* records, int32_t row, int32_t& ok) override;
    void AppendNode(const QoCDedGeneric* records, int32_t row, int32_t& ok,
                    std::u16string& target) override;
};

}  // namespace tovrel
