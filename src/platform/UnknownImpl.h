// Reference counting shared by the COM-shaped objects of this layer:
// the count is atomic because a worker thread holds references too.
#pragma once

#include <atomic>

#include "platform/Unknown.h"

namespace tovrel {

class UnknownImpl {
public:
    ULONG AddRefImpl() { return ++count_; }
    // Returns the new count; the caller deletes itself when it reaches 0.
    ULONG ReleaseImpl() { return --count_; }
    ULONG Count() const { return count_.load(); }

private:
    std::atomic<ULONG> count_{1};
};

}  // namespace tovrel
