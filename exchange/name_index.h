#pragma once
// Finding names among many (every entry's msgctxt) without a node allocation per name: an
// open-addressing table of indexes into a list of views that outlives it. The indexes are 32-bit,
// so that the table of 100k names stays small enough for the cache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace lexinor {

class NameIndex {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    explicit NameIndex(std::span<const std::string_view> names) : names_(names) {
        std::size_t capacity = 16;
        while (capacity < 2 * names.size()) {
            capacity *= 2;
        }
        slots_.assign(capacity, kEmpty);
    }

    // Adds names[i]; the index of an equal name added before, or i itself.
    std::size_t Insert(std::size_t i) {
        uint32_t& slot = SlotOf(names_[i]);
        if (slot == kEmpty) {
            slot = static_cast<uint32_t>(i);
        }
        return slot;
    }

    // The index of the first name added that equals name, or kNone.
    [[nodiscard]] std::size_t Find(std::string_view name) const {
        const uint32_t slot = const_cast<NameIndex*>(this)->SlotOf(name);
        return slot == kEmpty ? kNone : slot;
    }

private:
    // Lists longer than this are never indexed: the entry list counts its rows in an int.
    static constexpr uint32_t kEmpty = UINT32_MAX;

    uint32_t& SlotOf(std::string_view name) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
            uint32_t& slot = slots_[at];
            if (slot == kEmpty || names_[slot] == name) {
                return slot;
            }
        }
    }

    std::span<const std::string_view> names_;
    std::vector<uint32_t> slots_;
};

}  // namespace lexinor
