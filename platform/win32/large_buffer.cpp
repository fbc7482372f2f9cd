#include "platform/large_buffer.h"

#include <cstdlib>

namespace common {

// Large pages need a privilege users do not have: the heap's pages serve.
uint8_t* AllocateLargeBuffer(std::size_t size) {
    return static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

void FreeLargeBuffer(uint8_t* buffer) {
    std::free(buffer);
}

void ResizeLarge(std::vector<uint8_t>& bytes, std::size_t size) {
    bytes.clear();
    bytes.shrink_to_fit();
    bytes.resize(size);
}

}  // namespace common
