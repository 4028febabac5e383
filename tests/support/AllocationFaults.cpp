/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail.
 * Arm starts a count, the new operators go through Allocate or AllocateAligned, and ShouldFail
 * picks the allocation whose number matches. The throwing forms turn the null result into
 * std::bad_alloc and the nothrow forms return it. The state is process-wide and atomic, so
 * allocations from other threads count too while the hook is armed.
 */
#include "AllocationFaults.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above; Clang answers through __has_feature, which sits in a nested
// #if because a preprocessor without it cannot parse the call.
#define TOVREL_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVREL_LEAK_CHECKS 1
#endif
#endif
#if defined(TOVREL_LEAK_CHECKS)
#include <link.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace tovrel::test {

namespace {

std::atomic<bool> g_armed{false};
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_failAt{0};
std::atomic<bool> g_failed{false};

// True when this allocation is the one to fail.
bool ShouldFail() {
    if (!g_armed.load(std::memory_order_relaxed))
        return false;
    // Numbers start at 1, so Arm(3) fails the third allocation and Arm(0) just counts. Testing for
    // equality lets the allocations after the failed one succeed.
    const uint64_t n = g_count.fetch_add(1) + 1;
    if (n != g_failAt.load())
        return false;
    g_failed.store(true);
    return true;
}

#if defined(TOVREL_LEAK_CHECKS)
// Where the XML library's code is loaded: [first, last) of its segments.
struct CodeRange {
    // Starts as an empty range: no address lies in it, and the first segment replaces both ends
    // through min and max.
    uintptr_t first = UINTPTR_MAX;
    uintptr_t last = 0;
};

int AddLibrarySegments(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libxerces-c") == nullptr)
        return 0;
    auto* range = static_cast<CodeRange*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        range->first = std::min(range->first, start);
        range->last = std::max(range->last, start + segment.p_memsz);
    }
    // A nonzero result ends dl_iterate_phdr at the first match; the zero above moves on to the
    // next module.
    return 1;
}

const CodeRange& XmlLibraryCode() {
    // Looked up once and kept, so the library must already be loaded at the first call.
    static const CodeRange range = [] {
        CodeRange found;
        dl_iterate_phdr(AddLibrarySegments, &found);
        return found;
    }();
    return range;
}
#endif

// The XML library does not free all it had allocated when a later
// allocation fails inside its parser's constructors or its scanner's reset:
// what it allocates while the hook is armed is left out of the leak check,
// so that the check still holds for everything of our own.
void ExemptLibraryAllocation([[maybe_unused]] void* p, [[maybe_unused]] const void* caller) {
#if defined(TOVREL_LEAK_CHECKS)
    if (p == nullptr || !g_armed.load(std::memory_order_relaxed))
        return;
    const CodeRange& library = XmlLibraryCode();
    const auto at = reinterpret_cast<uintptr_t>(caller);
    if (at >= library.first && at < library.last)
        __lsan_ignore_object(p);
#endif
}

void* Allocate(size_t size, const void* caller = nullptr) {
    if (ShouldFail())
        return nullptr;
    // malloc(0) may return null, which would look like a failed allocation.
    void* p = std::malloc(size == 0 ? 1 : size);
    ExemptLibraryAllocation(p, caller);
    return p;
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    if (ShouldFail())
        return nullptr;
    const size_t alignment = static_cast<size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    // Size 20 with alignment 16 gives 35 / 16 * 16 = 32; size 0 rounds to 0 and takes one full
    // alignment instead.
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

}  // namespace

void AllocationFaults::Arm(uint64_t n) {
    // Disarmed first and armed last, so that allocations arriving during the reset do not meet
    // half-set values.
    g_armed.store(false);
    g_count.store(0);
    g_failed.store(false);
    g_failAt.store(n);
    g_armed.store(true);
}

void AllocationFaults::Disarm() {
    // Count and Failed keep their values for the test to read until the next Arm.
    g_armed.store(false);
}

uint64_t AllocationFaults::Count() {
    return g_count.load();
}

bool AllocationFaults::Failed() {
    return g_failed.load();
}

}  // namespace tovrel::test

using tovrel::test::Allocate;
using tovrel::test::AllocateAligned;

void* operator new(size_t size) {
    // The return address is taken here because inside Allocate it would point into this operator,
    // not to the code that asked for memory.
    if (void* p = Allocate(size, __builtin_return_address(0)))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size) {
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new(size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size, std::align_val_t align) {
    return operator new(size, align);
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

// free accepts memory from both malloc and aligned_alloc, so all the delete forms can share it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
