#pragma once
// Watches the test program's large allocations: while a probe lives, every allocation through
// operator new of at least `from` bytes is counted, and one of at least `failFrom` bytes throws
// std::bad_alloc instead of taking the room. So a test can see whether code took room for a
// whole file, or make it run out of room there, without a seam in the code. One at a time.

#include <cstddef>
#include <cstdint>

namespace lexinor::test {

class LargeAllocationProbe {
public:
    explicit LargeAllocationProbe(std::size_t from, std::size_t failFrom = SIZE_MAX);
    ~LargeAllocationProbe();
    LargeAllocationProbe(const LargeAllocationProbe&) = delete;
    LargeAllocationProbe& operator=(const LargeAllocationProbe&) = delete;

    [[nodiscard]] std::size_t Count() const;
};

}  // namespace lexinor::test
