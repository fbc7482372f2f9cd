#pragma once
// The one place where little-endian numbers are read from and written to byte buffers.
// Every read of a position taken from a file goes through a bounds check here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace common {

// Reads at absolute positions; a read outside the bytes gives nullopt (or the fallback)
// and sets the sticky error flag, so a parser can read a whole record and test once.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
    [[nodiscard]] bool Failed() const { return failed_; }

    // True when [pos, pos + count) lies inside the bytes; positions are 64-bit so that
    // 32-bit file offsets never wrap.
    [[nodiscard]] bool Contains(uint64_t pos, uint64_t count) const {
        return pos <= bytes_.size() && count <= bytes_.size() - pos;
    }

    [[nodiscard]] std::optional<uint32_t> U32(uint64_t pos) {
        if (!Contains(pos, 4)) {
            failed_ = true;
            return std::nullopt;
        }
        const auto at = static_cast<std::size_t>(pos);
        return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<uint32_t>(bytes_[at + 2]) << 16 |
               static_cast<uint32_t>(bytes_[at + 3]) << 24;
    }

    [[nodiscard]] uint32_t U32Or(uint64_t pos, uint32_t fallback) { return U32(pos).value_or(fallback); }

    [[nodiscard]] std::optional<uint16_t> U16(uint64_t pos) {
        if (!Contains(pos, 2)) {
            failed_ = true;
            return std::nullopt;
        }
        const auto at = static_cast<std::size_t>(pos);
        return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }

    [[nodiscard]] std::optional<uint8_t> U8(uint64_t pos) {
        if (!Contains(pos, 1)) {
            failed_ = true;
            return std::nullopt;
        }
        return bytes_[static_cast<std::size_t>(pos)];
    }

private:
    std::span<const uint8_t> bytes_;
    bool failed_ = false;
};

// Writes a 32-bit little-endian value; false (and nothing written) when it does not fit.
[[nodiscard]] inline bool PutU32(std::span<uint8_t> bytes, uint64_t pos, uint32_t value) {
    if (pos > bytes.size() || bytes.size() - pos < 4) {
        return false;
    }
    const auto at = static_cast<std::size_t>(pos);
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    bytes[at + 2] = static_cast<uint8_t>(value >> 16);
    bytes[at + 3] = static_cast<uint8_t>(value >> 24);
    return true;
}

[[nodiscard]] inline bool PutU16(std::span<uint8_t> bytes, uint64_t pos, uint16_t value) {
    if (pos > bytes.size() || bytes.size() - pos < 2) {
        return false;
    }
    const auto at = static_cast<std::size_t>(pos);
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    return true;
}

}  // namespace common
