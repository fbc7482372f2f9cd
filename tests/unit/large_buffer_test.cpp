#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// The vector holds exactly the bytes asked for, all zero, whatever it held before.
TEST(LargeBuffer, ResizesAVectorToZeroBytes) {
    const std::size_t kMiB = std::size_t{1} << 20;
    std::vector<uint8_t> bytes(3 * kMiB, 0x5A);
    for (const std::size_t size : {2 * kMiB + 3, std::size_t{0}, std::size_t{1}, 5 * kMiB}) {
        ResizeLarge(bytes, size);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<std::ptrdiff_t>(size));
        EXPECT_LE(bytes.capacity(), size + kMiB);
    }
}

// A size that no room can hold, rounding up included, gives no buffer rather than a small one.
TEST(LargeBuffer, NoRoomForTheImpossible) {
    EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX), nullptr);
    EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX - 4096), nullptr);
}

}  // namespace
}  // namespace common
