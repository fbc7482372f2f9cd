// JDLZ archive, all integers little-endian:
//
//   0   4  magic "JDLZ"
//   4   1  version, only 2 is accepted
//   5   1  header length, 16 (not tested)
//   6   2  reserved (not tested)
//   8   4  uncompressedSize: the exact number of bytes the archive expands to
//  12   4  compressedSize: length of the whole archive, header included
//  16   1  seed of the literal-flag register
//  17   1  seed of the match-form register
//  18      tokens, with further flag bytes inline where a register runs out
//
// Both registers hold a flag byte under a marker bit 0x100, are used from the low bit up and
// shifted right after each use; when only the marker is left (value 1) the next body byte is
// loaded at once, the literal-flag byte before the match-form byte when both run out on the
// same token. The literal-flag register gives one flag per token (0 literal, 1 match); the
// match-form register one flag per match only (1 near, 0 far).
//
//   literal  1 byte, copied to the output
//   near     b0 b1: length (b0 >> 4) * 256 + b1 + 3 (3..4098), distance (b0 & 15) + 1 (1..16)
//   far      b0 b1: length (b0 & 31) + 3 (3..34), distance (b0 >> 5) * 256 + b1 + 17 (17..2064)
//
// A match copies byte by byte from distance bytes back, so a distance below the length repeats
// the last distance bytes. A literal met when the output is already full writes nothing and
// counts one byte off the body, but the read position stays: the next item is read from there.
//
// Archives that do not fit their own header are refused (result 0), all decided here:
// - compressedSize below 18, or beyond the bytes handed in;
// - uncompressedSize 0, above INT32_MAX (no file of that size can be written back), or more
//   than the body could ever produce (2049 output bytes per body byte); these keep callers
//   from allocating on a forged size;
// - an output span shorter than uncompressedSize;
// - a body that ends inside a match or before a flag byte a register needs;
// - a match reaching before the start of the output or running past uncompressedSize;
// - a body that ends before it has produced uncompressedSize bytes: a truncated archive must
//   not pass for a whole one.
#include "installer/jdlz.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/byte_order.h"

using common::ByteReader;
using common::PutU16;
using common::PutU32;

namespace carsetta {
namespace {

constexpr std::array<uint8_t, 4> kJdlzMagic = {'J', 'D', 'L', 'Z'};
constexpr unsigned kFlagMarker = 0x100;

// Copies len bytes from dist back as a byte-by-byte copy would: the source stays put while the
// copied stretch doubles, so every chunk reads bytes already written.
inline void CopyMatch(uint8_t* dst, std::size_t dist, std::size_t len) {
    const uint8_t* src = dst - dist;
    if (dist >= len) {
        std::memcpy(dst, src, len);
        return;
    }
    if (dist == 1) {
        std::memset(dst, *src, len);
        return;
    }
    while (len > 0) {
        const std::size_t chunk = std::min(len, static_cast<std::size_t>(dst - src));
        std::memcpy(dst, src, chunk);
        dst += chunk;
        len -= chunk;
    }
}

// The same copy in whole chunks of Step bytes, so it may write up to Step - 1 bytes past len.
// A distance of at least Step makes each chunk read only bytes already written.
template <std::size_t Step>
inline void CopyMatchWide(uint8_t* dst, std::size_t dist, std::size_t len) {
    const uint8_t* src = dst - dist;
    for (std::size_t i = 0; i < len; i += Step) {
        std::memcpy(dst + i, src + i, Step);
    }
}

// A repeat of a pattern shorter than 8 bytes, as a byte-by-byte copy would make it: 16 bytes of
// the pattern are built apart from the output and stored at every multiple of the pattern
// length, so no load waits on the stores just made. Writes up to 15 bytes past len.
inline void CopyShortPeriod(uint8_t* dst, std::size_t dist, std::size_t len) {
    const uint8_t* src = dst - dist;
    uint8_t pattern[16];
    if (dist == 1) {
        std::memset(pattern, *src, sizeof pattern);
    } else {
        std::size_t j = 0;
        for (uint8_t& b : pattern) {
            b = src[j];
            j = j + 1 == dist ? 0 : j + 1;
        }
    }
    const std::size_t step = 16 / dist * dist;
    for (std::size_t i = 0; i < len; i += step) {
        std::memcpy(dst + i, pattern, 16);
    }
}

// The copies of the fast loop write up to this many bytes past a match or a literal run.
constexpr std::size_t kWideSlack = 48;
constexpr std::size_t kMaxMatchLength = 4098;
// The most one pass of a loop reads: a match and two flag bytes.
constexpr std::size_t kMaxTokenBytes = 4;

// A match with room for wide copies: up to kWideSlack bytes past it may be written.
inline void CopyMatchFast(uint8_t* dst, std::size_t dist, std::size_t len) {
    if (dist >= 16) {
        if (len <= 48) {
            // Every far match, most of them short: as few chunks as the length needs.
            const uint8_t* src = dst - dist;
            std::memcpy(dst, src, 16);
            if (len > 16) {
                std::memcpy(dst + 16, src + 16, 16);
                if (len > 32) {
                    std::memcpy(dst + 32, src + 32, 16);
                }
            }
        } else {
            CopyMatchWide<16>(dst, dist, len);
        }
    } else if (dist >= 8) {
        CopyMatchWide<8>(dst, dist, len);
    } else {
        CopyShortPeriod(dst, dist, len);
    }
}

struct Match {
    std::size_t length;
    std::size_t distance;
};

inline Match DecodeMatch(unsigned b0, unsigned b1, bool near) {
    if (near) {
        return {(b0 >> 4) * 256 + b1 + 3, (b0 & 0x0F) + 1};
    }
    return {(b0 & 0x1F) + 3, (b0 >> 5) * 256 + b1 + 17};
}

}  // namespace

JdlzHeader ReadJdlzHeader(std::span<const uint8_t> bytes) {
    std::array<uint8_t, kJdlzHeaderSize> raw{};
    raw[5] = 16;
    std::copy_n(bytes.begin(), std::min(bytes.size(), raw.size()), raw.begin());
    ByteReader reader(raw);
    JdlzHeader header;
    std::copy_n(raw.begin(), 4, header.magic.begin());
    header.version = raw[4];
    header.headerLength = raw[5];
    header.reserved = reader.U16(6).value_or(0);
    header.uncompressedSize = reader.U32Or(8, 0);
    header.compressedSize = reader.U32Or(12, 0);
    return header;
}

bool WriteJdlzHeader(const JdlzHeader& header, std::span<uint8_t> bytes) {
    if (bytes.size() < kJdlzHeaderSize) {
        return false;
    }
    std::copy(header.magic.begin(), header.magic.end(), bytes.begin());
    bytes[4] = header.version;
    bytes[5] = header.headerLength;
    return PutU16(bytes, 6, header.reserved) && PutU32(bytes, 8, header.uncompressedSize) &&
           PutU32(bytes, 12, header.compressedSize);
}

bool HasJdlzMagic(const JdlzHeader& header) {
    return header.magic == kJdlzMagic;
}

// An archive shorter than its header fails the compressedSize test, and an uncompressedSize of
// 0 needs no test of its own: the result 0 is the refusal.
uint32_t JdlzExpandedSize(std::span<const uint8_t> archive) {
    const JdlzHeader header = ReadJdlzHeader(archive);
    if (!HasJdlzMagic(header) || header.version != kJdlzVersion) {
        return 0;
    }
    if (header.compressedSize < kJdlzMinArchiveSize || header.compressedSize > archive.size()) {
        return 0;
    }
    const uint64_t body = header.compressedSize - kJdlzMinArchiveSize;
    if (header.uncompressedSize > kJdlzMaxExpandedSize ||
        header.uncompressedSize > body * kJdlzMaxOutputPerBodyByte) {
        return 0;
    }
    return header.uncompressedSize;
}

uint32_t ExpandJdlz(std::span<const uint8_t> archive, std::span<uint8_t> output) {
    const uint32_t size = JdlzExpandedSize(archive);
    if (size == 0 || output.size() < size) {
        return 0;
    }
    const uint8_t* const in = archive.data();
    // The read position plus the body bytes still to be consumed.
    std::size_t end = ReadJdlzHeader(archive).compressedSize;
    uint8_t* const out = output.data();
    const std::size_t outEnd = size;

    unsigned literalFlags = in[16] | kFlagMarker;
    unsigned matchFormFlags = in[17] | kFlagMarker;
    std::size_t pos = kJdlzMinArchiveSize;
    std::size_t outPos = 0;

    // Fast loop, far from both ends: no token can run past the body or the output, so only the
    // distance of a match needs a test, and copies may go in wide chunks.
    while (end - pos >= kMaxTokenBytes + 8 && outEnd - outPos >= kMaxMatchLength + kWideSlack) {
        if ((literalFlags & 1) == 0) {
            const auto run = static_cast<std::size_t>(std::countr_zero(literalFlags));
            std::memcpy(out + outPos, in + pos, 8);
            outPos += run;
            pos += run;
            literalFlags >>= run;
        } else {
            const Match m = DecodeMatch(in[pos], in[pos + 1], (matchFormFlags & 1) != 0);
            pos += 2;
            matchFormFlags >>= 1;
            if (m.distance > outPos) {
                return 0;
            }
            CopyMatchFast(out + outPos, m.distance, m.length);
            outPos += m.length;
            literalFlags >>= 1;
        }
        if (literalFlags == 1) {
            literalFlags = in[pos++] | kFlagMarker;
        }
        if (matchFormFlags == 1) {
            matchFormFlags = in[pos++] | kFlagMarker;
        }
    }

    // Careful loop for the rest: every token tested against both ends.
    while (pos != end) {
        if ((literalFlags & 1) == 0) {
            // A run of literals up to the next match flag or the register's end. A literal
            // beyond a full output counts off the body without moving the read position, so
            // what follows is read from that same place.
            const auto run = static_cast<std::size_t>(std::countr_zero(literalFlags));
            const std::size_t count = std::min(run, end - pos);
            const std::size_t fits = std::min(count, outEnd - outPos);
            std::memcpy(out + outPos, in + pos, fits);
            outPos += fits;
            pos += fits;
            end -= count - fits;
            literalFlags >>= count;
        } else {
            if (end - pos < 2) {
                return 0;
            }
            const Match m = DecodeMatch(in[pos], in[pos + 1], (matchFormFlags & 1) != 0);
            pos += 2;
            matchFormFlags >>= 1;
            if (m.distance > outPos || m.length > outEnd - outPos) {
                return 0;
            }
            if (outEnd - outPos - m.length >= kWideSlack) {
                CopyMatchFast(out + outPos, m.distance, m.length);
            } else {
                CopyMatch(out + outPos, m.distance, m.length);
            }
            outPos += m.length;
            literalFlags >>= 1;
        }
        if (literalFlags == 1) {
            if (pos == end) {
                return 0;
            }
            literalFlags = in[pos++] | kFlagMarker;
        }
        if (matchFormFlags == 1) {
            if (pos == end) {
                return 0;
            }
            matchFormFlags = in[pos++] | kFlagMarker;
        }
    }
    return outPos == outEnd ? size : 0;
}

}  // namespace carsetta
