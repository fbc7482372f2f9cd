#pragma once
// Expansion of JDLZ archives, the game's own LZ77-style compression. The byte layout and every
// rule for archives that do not fit their own header are written down in jdlz.cpp.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace carsetta {

inline constexpr std::size_t kJdlzHeaderSize = 16;
// The header and the two seed flag bytes: the shortest archive that can hold a token.
inline constexpr std::size_t kJdlzMinArchiveSize = 18;
inline constexpr uint8_t kJdlzVersion = 2;
// The most output one body byte can stand for: a 2-byte match copies at most 4098 bytes.
inline constexpr uint64_t kJdlzMaxOutputPerBodyByte = 2049;
// The largest expansion accepted: the file functions write at most INT32_MAX bytes at once.
inline constexpr uint32_t kJdlzMaxExpandedSize = INT32_MAX;

struct JdlzHeader {
    std::array<uint8_t, 4> magic{};  // "JDLZ"
    uint8_t version = 0;
    uint8_t headerLength = 16;
    uint16_t reserved = 0;
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
};

// The header from the first 16 bytes; fields the bytes do not reach keep their initial values
// (all zero, headerLength 16).
[[nodiscard]] JdlzHeader ReadJdlzHeader(std::span<const uint8_t> bytes);
// Writes the 16 header bytes; false when the span is shorter.
[[nodiscard]] bool WriteJdlzHeader(const JdlzHeader& header, std::span<uint8_t> bytes);
[[nodiscard]] bool HasJdlzMagic(const JdlzHeader& header);

// The number of bytes the archive would expand to, or 0 when its header alone refuses it.
// Callers size their output with it before allocating anything.
[[nodiscard]] uint32_t JdlzExpandedSize(std::span<const uint8_t> archive);

// Expands the whole archive (header included) into output, which must hold at least
// uncompressedSize bytes. Returns uncompressedSize when the body produced exactly that many
// bytes, or 0 when the archive is refused; after a refusal the output holds no meaningful
// bytes. Never reads outside archive nor writes outside the first uncompressedSize bytes of
// output.
[[nodiscard]] uint32_t ExpandJdlz(std::span<const uint8_t> archive, std::span<uint8_t> output);

}  // namespace carsetta
