#pragma once
// Many short names (every entry's msgctxt) held compactly: one buffer with each name followed by
// a zero byte, and a 32-bit end per name. That buffer is also the form the code page converter
// takes many texts in at once.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexinor {

class NameList {
public:
    // The names with their zero bytes may take up to maxBytes, at most 4 GiB; beyond, Add and
    // Rename throw std::length_error and change nothing.
    explicit NameList(std::size_t maxBytes = UINT32_MAX)
        : maxBytes_(maxBytes < UINT32_MAX ? maxBytes : UINT32_MAX) {}

    void Reserve(std::size_t names) { ends_.reserve(names); }

    void Add(std::string_view name) {
        if (name.size() >= maxBytes_ - joined_.size()) {
            throw std::length_error("too many names to hold");
        }
        joined_.append(name);
        ends_.push_back(static_cast<uint32_t>(joined_.size()));
        joined_.push_back('\0');
    }

    [[nodiscard]] std::size_t size() const { return ends_.size(); }

    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : std::size_t{ends_[i - 1]} + 1;
        return std::string_view(joined_).substr(begin, ends_[i] - begin);
    }

    // Every name, each followed by a zero byte.
    [[nodiscard]] std::string_view Joined() const { return joined_; }

    // Gives the names at the given indexes (ascending, each paired with a new name no shorter
    // than the old) their new names, moving the others within the same buffer rather than
    // building a second one.
    void Rename(const std::vector<std::pair<std::size_t, std::string>>& renamed) {
        if (renamed.empty()) {
            return;
        }
        std::size_t grown = 0;
        for (const auto& [i, name] : renamed) {
            grown += name.size() - (*this)[i].size();
        }
        if (grown > maxBytes_ - joined_.size()) {
            throw std::length_error("too many names to hold");
        }
        const std::size_t oldSize = joined_.size();
        joined_.resize(oldSize + grown);
        // From the last name back, every name moves towards the end by what the renamed names
        // before it grew, so nothing is overwritten before it has moved.
        std::size_t next = renamed.size();
        std::size_t shift = grown;
        for (std::size_t i = ends_.size(); i-- > 0 && (shift > 0 || next > 0);) {
            const std::size_t begin = i == 0 ? 0 : std::size_t{ends_[i - 1]} + 1;
            const std::size_t end = ends_[i];
            if (next > 0 && renamed[next - 1].first == i) {
                const std::string& name = renamed[--next].second;
                shift -= name.size() - (end - begin);
                name.copy(joined_.data() + begin + shift, name.size());
                ends_[i] = static_cast<uint32_t>(begin + shift + name.size());
            } else {
                std::char_traits<char>::move(joined_.data() + begin + shift, joined_.data() + begin,
                                             end - begin);
                ends_[i] = static_cast<uint32_t>(end + shift);
            }
            joined_[ends_[i]] = '\0';
        }
    }

private:
    std::string joined_;
    std::vector<uint32_t> ends_;
    std::size_t maxBytes_;
};

}  // namespace lexinor
