#include "tools/jdlz/jdlz_compress.h"

#include <algorithm>
#include <cstring>

#include "installer/jdlz.h"

namespace lexinor {
namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMinEmitted = 4;
constexpr std::size_t kNearMaxDistance = 16;
constexpr std::size_t kNearMaxLength = 4098;
constexpr std::size_t kFarMaxDistance = 2064;
constexpr std::size_t kFarMaxLength = 34;
constexpr int kHashBits = 15;
constexpr int kChainDepth = 48;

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
        if (matchBits_ == 8) {
            matchBits_ = 0;
            matchFormAt_ = out_.size();
            out_.push_back(0);
        }
    }

    std::vector<uint8_t>& out_;
    std::size_t literalFlagsAt_ = 0;
    std::size_t matchFormAt_ = 0;
    unsigned literalBits_ = 0;
    unsigned matchBits_ = 0;
};

std::size_t CommonLength(const uint8_t* a, const uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

}  // namespace

std::vector<uint8_t> CompressJdlz(std::span<const uint8_t> input) {
    if (input.empty() || input.size() > UINT32_MAX) {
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
            prev[at] = head[h];
            head[h] = static_cast<int64_t>(at);
        }
    };

    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t left = size - pos;
        std::size_t bestLength = 0;
        std::size_t bestDistance = 0;
        if (left >= kMinMatch) {
            // Near distances first: only they allow long runs.
            for (std::size_t d = 1; d <= kNearMaxDistance && d <= pos; ++d) {
                const std::size_t n =
                    CommonLength(data + pos, data + pos - d, std::min(left, kNearMaxLength));
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = d;
                }
            }
            if (bestLength < kFarMaxLength) {
                int64_t candidate = head[Hash3(data + pos)];
                for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
                    const std::size_t d = pos - static_cast<std::size_t>(candidate);
                    if (d > kFarMaxDistance) {
                        break;
                    }
                    if (d > kNearMaxDistance) {
                        const std::size_t n =
                            CommonLength(data + pos, data + static_cast<std::size_t>(candidate),
                                         std::min(left, kFarMaxLength));
                        if (n > bestLength) {
                            bestLength = n;
                            bestDistance = d;
                            if (n == kFarMaxLength) {
                                break;
                            }
                        }
                    }
                    candidate = prev[static_cast<std::size_t>(candidate)];
                }
            }
        }
        if (bestLength >= kMinEmitted) {
            writer.Match(bestDistance, bestLength);
            for (std::size_t i = 0; i < bestLength; ++i) {
                insert(pos + i);
            }
            pos += bestLength;
        } else {
            writer.Literal(data[pos]);
            insert(pos);
            ++pos;
        }
    }

    JdlzHeader header;
    header.magic = {'J', 'D', 'L', 'Z'};
    header.version = kJdlzVersion;
    header.uncompressedSize = static_cast<uint32_t>(size);
    header.compressedSize = static_cast<uint32_t>(out.size());
    if (out.size() > UINT32_MAX || !WriteJdlzHeader(header, out)) {
        return {};
    }
    return out;
}

}  // namespace lexinor
