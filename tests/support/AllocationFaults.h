// Failed allocations on demand. The test programs replace the global
// operator new (and its array, aligned and nothrow forms) with one that
// counts the allocations of every thread while armed and fails the chosen
// one: the throwing forms throw std::bad_alloc, the nothrow forms return
// null. Only that one allocation fails; later ones succeed again, so that
// the code under test can still report the failure. Unarmed, the
// allocations go straight to malloc.
#pragma once

#include <cstdint>

namespace tovrel::test {

class AllocationFaults {
public:
    // Counts from 0 and fails the allocation numbered n (1-based); 0 fails
    // none and only counts.
    static void Arm(uint64_t n);
    static void Disarm();
    // Allocations counted since the last Arm.
    static uint64_t Count();
    // True when the armed allocation has failed.
    static bool Failed();
};

// Arms the hook for the life of the object.
class ScopedAllocationFault {
public:
    explicit ScopedAllocationFault(uint64_t n) { AllocationFaults::Arm(n); }
    ~ScopedAllocationFault() { AllocationFaults::Disarm(); }
    ScopedAllocationFault(const ScopedAllocationFault&) = delete;
    ScopedAllocationFault& operator=(const ScopedAllocationFault&) = delete;
};

}  // namespace tovrel::test
