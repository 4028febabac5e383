#include "AllocationFaults.h"

#include <atomic>
#include <cstdlib>
#include <new>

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
    const uint64_t n = g_count.fetch_add(1) + 1;
    if (n != g_failAt.load())
        return false;
    g_failed.store(true);
    return true;
}

void* Allocate(size_t size) {
    if (ShouldFail())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(size_t size, std::align_val_t align) {
    if (ShouldFail())
        return nullptr;
    const size_t alignment = static_cast<size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

}  // namespace

void AllocationFaults::Arm(uint64_t n) {
    g_armed.store(false);
    g_count.store(0);
    g_failed.store(false);
    g_failAt.store(n);
    g_armed.store(true);
}

void AllocationFaults::Disarm() {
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
    if (void* p = Allocate(size))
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
