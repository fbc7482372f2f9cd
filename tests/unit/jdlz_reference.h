#pragma once
// A plain token-by-token JDLZ expander, byte by byte as the format describes it and with the
// same refusals, to check the fast expander against.

#include <cstdint>
#include <optional>
#include <vector>

namespace carsetta::test {

// The expanded bytes, or nullopt when the archive is refused.
inline std::optional<std::vector<uint8_t>> ReferenceExpandJdlz(const std::vector<uint8_t>& a) {
    const auto u32 = [&a](std::size_t at) {
        return uint32_t{a[at]} | uint32_t{a[at + 1]} << 8 | uint32_t{a[at + 2]} << 16 |
               uint32_t{a[at + 3]} << 24;
    };
    if (a.size() < 16 || a[0] != 'J' || a[1] != 'D' || a[2] != 'L' || a[3] != 'Z' || a[4] != 2) {
        return std::nullopt;
    }
    const uint64_t size = u32(8);
    const uint64_t compressed = u32(12);
    if (compressed < 18 || compressed > a.size() || size == 0 || size > 0x7FFFFFFF ||
        size > (compressed - 18) * 2049) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(static_cast<std::size_t>(size), 0);
    unsigned literalFlags = a[16] | 0x100u;
    unsigned matchFormFlags = a[17] | 0x100u;
    std::size_t pos = 18;
    std::size_t outPos = 0;
    uint64_t remaining = compressed - 18;
    while (remaining != 0) {
        if ((literalFlags & 1) == 0) {
            // A literal beyond a full output leaves the read position where it is.
            if (outPos < out.size()) {
                out[outPos++] = a[pos++];
            }
            --remaining;
        } else {
            if (remaining < 2) {
                return std::nullopt;
            }
            const unsigned b0 = a[pos];
            const unsigned b1 = a[pos + 1];
            std::size_t length = 0;
            std::size_t distance = 0;
            if ((matchFormFlags & 1) != 0) {
                length = (b0 >> 4) * 256 + b1 + 3;
                distance = (b0 & 15) + 1;
            } else {
                length = (b0 & 31) + 3;
                distance = (b0 >> 5) * 256 + b1 + 17;
            }
            if (distance > outPos || outPos + length > out.size()) {
                return std::nullopt;
            }
            for (std::size_t i = 0; i < length; ++i) {
                out[outPos] = out[outPos - distance];
                ++outPos;
            }
            pos += 2;
            remaining -= 2;
            matchFormFlags >>= 1;
        }
        literalFlags >>= 1;
        if (literalFlags == 1) {
            if (remaining == 0) {
                return std::nullopt;
            }
            literalFlags = a[pos++] | 0x100u;
            --remaining;
        }
        if (matchFormFlags == 1) {
            if (remaining == 0) {
                return std::nullopt;
            }
            matchFormFlags = a[pos++] | 0x100u;
            --remaining;
        }
    }
    // A body that ends short of the stated size is a truncated archive.
    if (outPos != out.size()) {
        return std::nullopt;
    }
    return out;
}

}  // namespace carsetta::test
