#include "xml/XercesPoolMemory.h"

#include <cstdint>
#include <cstdlib>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace tovrel {

namespace {

// Every block starts with its size class (0: a large block from the C
// library); the header keeps the block itself aligned like malloc's.
struct alignas(16) BlockHeader {
    size_t sizeClass;
};
static_assert(sizeof(BlockHeader) == 16);

}  // namespace

XERCES_CPP_NAMESPACE::MemoryManager* XercesPoolMemory::getExceptionMemoryManager() {
    return XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager;
}

void* XercesPoolMemory::Carve(size_t bytes) {
    if (left_ < bytes) {
        chunks_.push_back(std::make_unique<std::byte[]>(kChunkSize));
        cursor_ = chunks_.back().get();
        left_ = kChunkSize;
    }
    void* block = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return block;
}

// Under AddressSanitizer every block comes from the C library, so that the
// sanitizer still sees each one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

void* XercesPoolMemory::allocate(XMLSize_t size) {
    const size_t sizeClass = kPooling ? (size + kGranule - 1) / kGranule : 0;
    void* block = nullptr;
    if (sizeClass == 0 || sizeClass > kClasses) {
        block = std::malloc(sizeof(BlockHeader) + size);
        if (block == nullptr)
            throw XERCES_CPP_NAMESPACE::OutOfMemoryException();
        static_cast<BlockHeader*>(block)->sizeClass = 0;
    } else if (freeLists_[sizeClass] != nullptr) {
        block = freeLists_[sizeClass];
        freeLists_[sizeClass] = *static_cast<void**>(
            static_cast<void*>(static_cast<std::byte*>(block) + sizeof(BlockHeader)));
    } else {
        block = Carve(sizeof(BlockHeader) + sizeClass * kGranule);
        static_cast<BlockHeader*>(block)->sizeClass = sizeClass;
    }
    return static_cast<std::byte*>(block) + sizeof(BlockHeader);
}

void XercesPoolMemory::deallocate(void* p) {
    if (p == nullptr)
        return;
    std::byte* block = static_cast<std::byte*>(p) - sizeof(BlockHeader);
    const size_t sizeClass = reinterpret_cast<BlockHeader*>(block)->sizeClass;
    if (sizeClass == 0) {
        std::free(block);
        return;
    }
    // The freed block's first bytes link it into its class's list.
    *static_cast<void**>(p) = freeLists_[sizeClass];
    freeLists_[sizeClass] = block;
}

}  // namespace tovrel
