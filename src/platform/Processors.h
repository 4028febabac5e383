// The processors this process may run on.
#pragma once

#include <cstddef>

namespace tovrel {

class Processors {
public:
    // The number of processors the process is allowed to use (its affinity,
    // not all of the machine's); at least 1.
    static size_t Available();
};

}  // namespace tovrel
