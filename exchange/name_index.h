#pragma once
// Finding names among many (every entry's msgctxt) without a node allocation per name: an
// open-addressing table of indexes into a list of names that outlives it (anything with size()
// and operator[] giving a string_view). The indexes are 32-bit, so that the table of 100k names
// stays small enough for the cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#if defined(_MSC_VER) && !defined(__clang__)
#include <xmmintrin.h>
#endif

namespace lexinor {

inline constexpr std::size_t kNoName = SIZE_MAX;

// Asks for the memory at p to be on its way; only a hint, so a compiler without one does
// without.
inline void PrefetchForRead(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    static_cast<void>(p);
#endif
}

template <class Names>
class NameIndex {
public:
    explicit NameIndex(const Names& names) : names_(names) {
        std::size_t capacity = 16;
        while (capacity < 2 * names.size()) {
            capacity *= 2;
        }
        slots_.assign(capacity, kEmpty);
    }

    // Adds names[i]; the index of an equal name added before, or i itself.
    std::size_t Insert(std::size_t i) {
        return Insert(i, std::hash<std::string_view>{}(names_[i]));
    }

    // Adds every name in order; firstOf[i] receives what Insert(i) returns.
    void InsertAll(std::vector<uint32_t>& firstOf) {
        firstOf.assign(names_.size(), 0);
        InsertEach([&firstOf](std::size_t i, std::size_t first) {
            firstOf[i] = static_cast<uint32_t>(first);
        });
    }

    void InsertAll() {
        InsertEach([](std::size_t, std::size_t) {});
    }

    // The index of the first name added that equals name, or kNoName.
    [[nodiscard]] std::size_t Find(std::string_view name) const {
        const uint32_t slot =
            const_cast<NameIndex*>(this)->SlotOf(name, std::hash<std::string_view>{}(name));
        return slot == kEmpty ? kNoName : slot;
    }

private:
    // The slots are looked up a few names ahead, so that many names do not wait for the memory
    // one after the other.
    template <class OnInsert>
    void InsertEach(OnInsert onInsert) {
        constexpr std::size_t kAhead = 16;
        const std::size_t mask = slots_.size() - 1;
        std::array<std::size_t, kAhead> hashes{};
        for (std::size_t i = 0; i < names_.size() + kAhead; ++i) {
            if (i >= kAhead) {
                const std::size_t k = i - kAhead;
                onInsert(k, Insert(k, hashes[k % kAhead]));
            }
            if (i < names_.size()) {
                const std::size_t hash = std::hash<std::string_view>{}(names_[i]);
                hashes[i % kAhead] = hash;
                PrefetchForRead(&slots_[hash & mask]);
            }
        }
    }

    // Lists longer than this are never indexed: the entry list counts its rows in an int.
    static constexpr uint32_t kEmpty = UINT32_MAX;

    std::size_t Insert(std::size_t i, std::size_t hash) {
        uint32_t& slot = SlotOf(names_[i], hash);
        if (slot == kEmpty) {
            slot = static_cast<uint32_t>(i);
        }
        return slot;
    }

    uint32_t& SlotOf(std::string_view name, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            uint32_t& slot = slots_[at];
            if (slot == kEmpty || names_[slot] == name) {
                return slot;
            }
        }
    }

    const Names& names_;
    std::vector<uint32_t> slots_;
};

}  // namespace lexinor
