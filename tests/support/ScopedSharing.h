// Sets how the record checks are shared out for the runs and passes that
// start while it lives, and puts back what was set before.
#pragma once

#include "pipeline/RecordCheckHelpers.h"

namespace tovrel::test {

class ScopedSharing {
public:
    explicit ScopedSharing(const RecordCheckHelpers::Sharing& sharing)
        : previous_(RecordCheckHelpers::CurrentSharing()) {
        RecordCheckHelpers::SetSharing(sharing);
    }
    ~ScopedSharing() { RecordCheckHelpers::SetSharing(previous_); }
    ScopedSharing(const ScopedSharing&) = delete;
    ScopedSharing& operator=(const ScopedSharing&) = delete;

private:
    RecordCheckHelpers::Sharing previous_;
};

}  // namespace tovrel::test
