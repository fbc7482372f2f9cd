#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace common {
namespace {

// Every byte asked for can be written and read back, below, at and past a huge page's size.
TEST(LargeBuffer, HoldsEveryByteAskedFor) {
    const std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, 2 * kMiB - 1, 2 * kMiB,
                                   5 * kMiB + 3}) {
        uint8_t* buffer = AllocateLargeBuffer(size);
        ASSERT_NE(buffer, nullptr) << size;
        for (std::size_t i = 0; i < size; i += 4096) {
            buffer[i] = static_cast<uint8_t>(i >> 12);
        }
        if (size > 0) {
            buffer[size - 1] = 0xA5;
            EXPECT_EQ(buffer[size - 1], 0xA5) << size;
        }
        for (std::size_t i = 0; i + 1 < size; i += 4096) {
            EXPECT_EQ(buffer[i], static_cast<uint8_t>(i >> 12)) << size;
        }
        FreeLargeBuffer(buffer);
    }
    FreeLargeBuffer(nullptr);
}

// A size that no room can hold, rounding up included, gives no buffer rather than a small one.
TEST(LargeBuffer, NoRoomForTheImpossible) {
    EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX), nullptr);
    EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX - 4096), nullptr);
}

}  // namespace
}  // namespace common
