// The test program's own operator new and delete: malloc and free, with the probe's watch.
#include "tests/unit/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// SIZE_MAX turns the watch off, as ordinary sizes stay below it.
std::atomic<std::size_t> gFrom{SIZE_MAX};
std::atomic<std::size_t> gFailFrom{SIZE_MAX};
std::atomic<std::size_t> gCount{0};

// With from 1000 and failFrom 5000, 999 bytes pass uncounted, 1000 are counted and allocated, and
// 5000 are counted and throw. A failFrom below from has no effect on sizes under from.
void* Allocate(std::size_t size) {
    if (size >= gFrom.load(std::memory_order_relaxed)) {
        gCount.fetch_add(1, std::memory_order_relaxed);
        if (size >= gFailFrom.load(std::memory_order_relaxed)) {
            throw std::bad_alloc();
        }
    }
    // malloc(0) may return null, which would look like running out of memory here.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

// The nothrow forms must not let an exception out, so a failure forced by the probe also becomes
// null.
void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
// Every form of delete ends in free because the new forms above all take their memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace lexinor::test {

LargeAllocationProbe::LargeAllocationProbe(std::size_t from, std::size_t failFrom) {
    // gFrom is set last because it opens the watch: the count and the failure limit are then
    // already in place.
    gCount = 0;
    gFailFrom = failFrom;
    gFrom = from;
}

LargeAllocationProbe::~LargeAllocationProbe() {
    gFrom = SIZE_MAX;
    gFailFrom = SIZE_MAX;
}

std::size_t LargeAllocationProbe::Count() const { return gCount.load(); }

}  // namespace lexinor::test
