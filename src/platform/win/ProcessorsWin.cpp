/*
 * Counts the logical processors this process may run on: an affinity mask of 0xB gives 3.
 */
#include <algorithm>
#include <bit>
#include <thread>

#include <tovrel/platform/win/WindowsHeaders.h>
#include "platform/Processors.h"

namespace tovrel {

size_t Processors::Available() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<size_t>(std::popcount(static_cast<uintptr_t>(process)));
    // hardware_concurrency may return 0 when unknown, hence the minimum.
    return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace tovrel
