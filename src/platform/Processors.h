// The processors this process may run on.
#pragma once

#include <cstddef>

namespace tovrel {

// Any thread may ask.
namespace Processors {

// The number of processors the process is allowed to use (its affinity,
// not all of the machine's); at least 1.
size_t Available();

}  // namespace Processors

}  // namespace tovrel
