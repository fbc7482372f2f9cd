#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace common {

uint8_t* AllocateLargeBuffer(std::size_t size) {
#ifdef __linux__
    // Aligned and sized to whole huge pages, so that the kernel can back all of it with them.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size >= kHugePage) {
        if (size > SIZE_MAX - (kHugePage - 1)) {
            return nullptr;
        }
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* buffer = std::aligned_alloc(kHugePage, rounded);
        if (buffer != nullptr) {
            // Only advice: without huge pages the buffer serves as it is.
            static_cast<void>(::madvise(buffer, rounded, MADV_HUGEPAGE));
        }
        return static_cast<uint8_t*>(buffer);
    }
#endif
    return static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

void FreeLargeBuffer(uint8_t* buffer) {
    std::free(buffer);
}

void ResizeLarge(std::vector<uint8_t>& bytes, std::size_t size) {
    bytes.clear();
    bytes.shrink_to_fit();
    bytes.reserve(size);
#ifdef __linux__
    // The whole pages of the room; only advice, as above.
    constexpr uintptr_t kPage = 4096;
    const auto at = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t first = (at + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (at + size) & ~(kPage - 1);
    if (size >= (std::size_t{2} << 20) && end > first) {
        static_cast<void>(::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE));
    }
#endif
    bytes.resize(size);
}

}  // namespace common
