/*
 * Turns a byte buffer into a JDLZ archive in one forward pass. At each position CompressJdlz looks
 * for an earlier copy, by direct comparison at distances up to 16 and through hash chains beyond,
 * then hands a literal or a match to TokenWriter, which keeps the flag bits in step. Positions
 * enter the chains as the pass moves over them, so a search meets only earlier data. The header is
 * filled in last, once the compressed size is known.
 */
#include "tools/jdlz/jdlz_compress.h"

#include <algorithm>
#include <cstring>

#include "installer/jdlz.h"

namespace carsetta {
namespace {

constexpr std::size_t kMinMatch = 3;
// Three-byte matches are found but written as literals.
constexpr std::size_t kMinEmitted = 4;
// These limits come from the two-byte match forms. Near: 4 bits of distance - 1 and 12 of length -
// 3 (4095 + 3 = 4098). Far: 11 bits of distance - 17 (2047 + 17 = 2064) and 5 of length - 3 (31 +
// 3 = 34).
constexpr std::size_t kNearMaxDistance = 16;
constexpr std::size_t kNearMaxLength = 4098;
constexpr std::size_t kFarMaxDistance = 2064;
constexpr std::size_t kFarMaxLength = 34;
constexpr int kHashBits = 15;
constexpr int kChainDepth = 48;

// Reads three bytes, so callers check that many remain; the result indexes head.
uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Emits tokens and places each flag byte where the expander loads it: a register's next byte
// right after the token that used its eighth flag, the literal-flag byte first.
class TokenWriter {
public:
    explicit TokenWriter(std::vector<uint8_t>& out) : out_(out) {
        literalFlagsAt_ = out_.size();
        out_.push_back(0);
        matchFormAt_ = out_.size();
        out_.push_back(0);
    }

    void Literal(uint8_t byte) {
        out_.push_back(byte);
        EndToken();
    }

    // Distance 16, length 300 gives l = 297 and bytes 0x1F 0x29; distance 300, length 10 gives d =
    // 283 and bytes 0x27 0x1B.
    void Match(std::size_t distance, std::size_t length) {
        out_[literalFlagsAt_] = static_cast<uint8_t>(out_[literalFlagsAt_] | 1u << literalBits_);
        if (distance <= kNearMaxDistance) {
            const std::size_t l = length - 3;
            out_.push_back(static_cast<uint8_t>((l >> 8) << 4 | (distance - 1)));
            out_.push_back(static_cast<uint8_t>(l));
            out_[matchFormAt_] = static_cast<uint8_t>(out_[matchFormAt_] | 1u << matchBits_);
        } else {
            const std::size_t d = distance - 17;
            out_.push_back(static_cast<uint8_t>((d >> 8) << 5 | (length - 3)));
            out_.push_back(static_cast<uint8_t>(d));
        }
        ++matchBits_;
        EndToken();
    }

private:
    void EndToken() {
        if (++literalBits_ == 8) {
            literalBits_ = 0;
            literalFlagsAt_ = out_.size();
            out_.push_back(0);
        }
        // Tested after the literal flags: when one match fills both registers, the literal-flag
        // byte comes first, as in the constructor.
        if (matchBits_ == 8) {
            matchBits_ = 0;
            matchFormAt_ = out_.size();
            out_.push_back(0);
        }
    }

    std::vector<uint8_t>& out_;
    // Offsets rather than pointers, since push_back may move the buffer.
    std::size_t literalFlagsAt_ = 0;
    std::size_t matchFormAt_ = 0;
    unsigned literalBits_ = 0;
    unsigned matchBits_ = 0;
};

// The ranges may overlap: at distance 1 a run of equal bytes matches itself to the limit. Bounding
// limit by what is left after a also keeps the earlier b in range.
std::size_t CommonLength(const uint8_t* a, const uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

}  // namespace

std::vector<uint8_t> CompressJdlz(std::span<const uint8_t> input) {
    if (input.empty() || input.size() > kJdlzMaxExpandedSize) {
        return {};
    }
    const uint8_t* const data = input.data();
    const std::size_t size = input.size();
    std::vector<uint8_t> out(kJdlzHeaderSize);
    out.reserve(kJdlzHeaderSize + size + size / 8 + 16);
    TokenWriter writer(out);

    std::vector<int64_t> head(std::size_t{1} << kHashBits, -1);
    std::vector<int64_t> prev(size, -1);
    auto insert = [&](std::size_t at) {
        if (at + kMinMatch <= size) {
            const uint32_t h = Hash3(data + at);
            // Links to the previous position with the same hash, so a chain runs from newest to
            // oldest and ends at -1.
            prev[at] = head[h];
            head[h] = static_cast<int64_t>(at);
        }
    };

    struct Found {
        std::size_t length = 0;
        std::size_t distance = 0;
    };
    const auto find = [&](std::size_t at) {
        Found best;
        const std::size_t left = size - at;
        if (left < kMinMatch) {
            return best;
        }
        // Near distances first: only they allow long runs.
        for (std::size_t d = 1; d <= kNearMaxDistance && d <= at; ++d) {
            const std::size_t n =
                CommonLength(data + at, data + at - d, std::min(left, kNearMaxLength));
            if (n > best.length) {
                best = {n, d};
            }
        }
        // A far match cannot be longer than this, so the chain need not be walked.
        if (best.length >= kFarMaxLength) {
            return best;
        }
        int64_t candidate = head[Hash3(data + at)];
        for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
            const std::size_t d = at - static_cast<std::size_t>(candidate);
            if (d > kFarMaxDistance) {
                // Older candidates lie farther back still.
                break;
            }
            if (d > kNearMaxDistance) {
                const std::size_t n =
                    CommonLength(data + at, data + static_cast<std::size_t>(candidate),
                                 std::min(left, kFarMaxLength));
                if (n > best.length) {
                    best = {n, d};
                    if (n == kFarMaxLength) {
                        break;
                    }
                }
            }
            candidate = prev[static_cast<std::size_t>(candidate)];
        }
        return best;
    };

    std::size_t pos = 0;
    Found here = find(0);
    while (pos < size) {
        if (here.length >= kMinEmitted) {
            // One step of lazy matching: a clearly longer match one byte on is worth a literal.
            insert(pos);
            const Found next = pos + 1 < size ? find(pos + 1) : Found{};
            // With 5 bytes here, 6 at the next position still takes the match now; 7 writes a
            // literal first.
            if (next.length > here.length + 1) {
                writer.Literal(data[pos]);
                ++pos;
                here = next;
                continue;
            }
            writer.Match(here.distance, here.length);
            // Starts at 1 because pos itself was inserted before the lookahead.
            for (std::size_t i = 1; i < here.length; ++i) {
                insert(pos + i);
            }
            pos += here.length;
        } else {
            writer.Literal(data[pos]);
            insert(pos);
            ++pos;
        }
        here = pos < size ? find(pos) : Found{};
    }

    JdlzHeader header;
    header.magic = {'J', 'D', 'L', 'Z'};
    header.version = kJdlzVersion;
    header.uncompressedSize = static_cast<uint32_t>(size);
    header.compressedSize = static_cast<uint32_t>(out.size());
    // A size too big for the 32-bit field is rejected here, so the narrowed value above is never
    // returned.
    if (out.size() > UINT32_MAX || !WriteJdlzHeader(header, out)) {
        return {};
    }
    return out;
}

}  // namespace carsetta
