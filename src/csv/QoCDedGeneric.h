// The records as the document builders see them.
#pragma once

#include "csv/QoCDedDedReport.h"

namespace tovrel {

// The view of the records under which the document builders read them.
class QoCDedGeneric : public QoCDedDedReport {
public:
    QoCDedGeneric() = default;
    ~QoCDedGeneric() = default;
};

}  // namespace tovrel
