#pragma once
// Finding names among many (every entry's msgctxt) without a node allocation per name: an
// open-addressing table of indexes into a list of views that outlives it.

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
        slots_.assign(capacity, kNone);
    }

    // Adds names[i]; the index of an equal name added before, or i itself.
    std::size_t Insert(std::size_t i) {
        std::size_t& slot = SlotOf(names_[i]);
        if (slot == kNone) {
            slot = i;
        }
        return slot;
    }

    // The index of the first name added that equals name, or kNone.
    [[nodiscard]] std::size_t Find(std::string_view name) const {
        return const_cast<NameIndex*>(this)->SlotOf(name);
    }

private:
    std::size_t& SlotOf(std::string_view name) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
            std::size_t& slot = slots_[at];
            if (slot == kNone || names_[slot] == name) {
                return slot;
            }
        }
    }

    std::span<const std::string_view> names_;
    std::vector<std::size_t> slots_;
};

}  // namespace lexinor
