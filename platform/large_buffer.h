#pragma once
// Room for large data held whole, such as an expanded archive, left as it comes. Where the
// system allows, it is backed by huge pages, so that filling it costs one page fault per
// 2 MiB instead of one per 4 KiB.

#include <cstddef>
#include <cstdint>

namespace common {

// nullptr when there is no room.
[[nodiscard]] uint8_t* AllocateLargeBuffer(std::size_t size);
// Frees what AllocateLargeBuffer gave; nullptr is allowed.
void FreeLargeBuffer(uint8_t* buffer);

}  // namespace common
