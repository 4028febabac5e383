// Memory for one XML reader: blocks are kept in size classes and reused,
// never returned to the system before the reader goes. A reader that checks
// thousands of documents builds and drops the same small objects for each
// of them; reusing their blocks saves most of the cost of checking.
// Used by one thread at a time (one reader, one thread).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <xercesc/framework/MemoryManager.hpp>

namespace tovrel {

class XercesPoolMemory : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    XercesPoolMemory() = default;
    ~XercesPoolMemory() override = default;
    XercesPoolMemory(const XercesPoolMemory&) = delete;
    XercesPoolMemory& operator=(const XercesPoolMemory&) = delete;

    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override;
    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;

private:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = 64;  // blocks up to 1 KiB are pooled
    static constexpr size_t kChunkSize = size_t{256} * 1024;

    void* Carve(size_t bytes);

    std::array<void*, kClasses + 1> freeLists_{};
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* cursor_ = nullptr;
    size_t left_ = 0;
};

}  // namespace tovrel
