#pragma once
// Room for large data held whole, such as an expanded archive, left as it comes. Where the
// system allows, it is backed by huge pages, so that filling it costs one page fault per
// 2 MiB instead of one per 4 KiB.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace common {

// nullptr when there is no room.
[[nodiscard]] uint8_t* AllocateLargeBuffer(std::size_t size);
// Frees what AllocateLargeBuffer gave; nullptr is allowed.
void FreeLargeBuffer(uint8_t* buffer);

// Gives bytes size zero bytes, in room taken for them alone that, where the system allows, is
// backed by huge pages before any of it is touched. Throws std::bad_alloc without room.
void ResizeLarge(std::vector<uint8_t>& bytes, std::size_t size);

}  // namespace common
