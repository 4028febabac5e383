/*
 * Counts the processors in the calling thread's affinity mask, or takes the C++ library's count
 * when the mask cannot be read.
 */
#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tovrel {

size_t Processors::Available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    // hardware_concurrency gives 0 when the count is unknown.
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace tovrel
