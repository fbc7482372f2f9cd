#include "installer/jdlz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/unit/jdlz_reference.h"
#include "tools/jdlz/jdlz_compress.h"

namespace carsetta {
namespace {

using Bytes = std::vector<uint8_t>;

// Header with the given sizes followed by body (seed flag bytes and tokens).
Bytes Archive(uint32_t uncompressedSize, const Bytes& body, uint8_t version = 2,
              int64_t compressedSize = -1) {
    Bytes a = {'J', 'D', 'L', 'Z', version, 16, 0, 0};
    const auto put = [&a](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            a.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    put(uncompressedSize);
    put(compressedSize < 0 ? static_cast<uint32_t>(16 + body.size())
                           : static_cast<uint32_t>(compressedSize));
    a.insert(a.end(), body.begin(), body.end());
    return a;
}

constexpr uint8_t kCanary = 0xA5;

// Expands into a buffer of exactly uncompressedSize bytes (or outputSize) followed by canaries,
// which must survive whatever the archive says.
struct Expansion {
    uint32_t result;
    Bytes output;
};
Expansion Expand(const Bytes& archive, std::size_t outputSize) {
    Bytes buffer(outputSize + 64, kCanary);
    const uint32_t result = ExpandJdlz(archive, std::span<uint8_t>(buffer.data(), outputSize));
    for (std::size_t i = outputSize; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kCanary) << "written past the output at " << i;
    }
    buffer.resize(outputSize);
    return {result, buffer};
}

Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

const Bytes kWorkedExample = {0x4A, 0x44, 0x4C, 0x5A, 0x02, 0x10, 0x00, 0x00, 0x08, 0x00, 0x00,
                              0x00, 0x16, 0x00, 0x00, 0x00, 0x04, 0x01, 0x41, 0x42, 0x01, 0x03};

TEST(Jdlz, WorkedExample) {
    const auto e = Expand(kWorkedExample, 8);
    EXPECT_EQ(e.result, 8u);
    EXPECT_EQ(e.output, Text("ABABABAB"));
}

TEST(Jdlz, HeaderReadsWhatTheBytesHoldAndKeepsDefaultsForTheRest) {
    const JdlzHeader h = ReadJdlzHeader(kWorkedExample);
    EXPECT_TRUE(HasJdlzMagic(h));
    EXPECT_EQ(h.version, 2);
    EXPECT_EQ(h.uncompressedSize, 8u);
    EXPECT_EQ(h.compressedSize, 22u);
    const JdlzHeader shortHead = ReadJdlzHeader(std::span(kWorkedExample).first(6));
    EXPECT_TRUE(HasJdlzMagic(shortHead));
    EXPECT_EQ(shortHead.headerLength, 16);
    EXPECT_EQ(shortHead.uncompressedSize, 0u);
    Bytes written(16);
    ASSERT_TRUE(WriteJdlzHeader(h, written));
    EXPECT_EQ(written, Bytes(kWorkedExample.begin(), kWorkedExample.begin() + 16));
}

TEST(Jdlz, NearMatchOfGreatestLengthRepeatsTheLastByte) {
    // literal 'x', then near match b0 0xF0 b1 0xFF: distance 1, length 4098.
    const auto e = Expand(Archive(4099, {0x02, 0x01, 'x', 0xF0, 0xFF}), 4099);
    EXPECT_EQ(e.result, 4099u);
    EXPECT_EQ(e.output, Bytes(4099, 'x'));
}

TEST(Jdlz, FarMatchOfGreatestDistanceAndLength) {
    // 2064 literals in groups of eight, each group led by its flag byte; the last flag byte
    // announces the far match 0xFF 0xFF: 34 bytes from 2064 back.
    Bytes body = {0x00, 0x00};
    Bytes expected;
    for (int group = 0; group < 258; ++group) {
        for (int i = 0; i < 8; ++i) {
            const auto b = static_cast<uint8_t>((group * 8 + i) * 7 % 251);
            body.push_back(b);
            expected.push_back(b);
        }
        body.push_back(group == 257 ? 0x01 : 0x00);
    }
    body.insert(body.end(), {0xFF, 0xFF});
    for (int i = 0; i < 34; ++i) {
        expected.push_back(expected[static_cast<std::size_t>(i)]);
    }
    const auto e = Expand(Archive(2098, body), 2098);
    EXPECT_EQ(e.result, 2098u);
    EXPECT_EQ(e.output, expected);
}

TEST(Jdlz, BothRegistersRunOutOnOneTokenLiteralFlagByteFirst) {
    // Group one: 'A' and seven near matches; group two: seven literals and the eighth match, so
    // both registers run out on token 16. Then the literal-flag byte 0x02 (literal, match) and
    // the match-form byte 0x01 (near); read the other way round, the body would be refused.
    Bytes body = {0xFE, 0xFF, 'A'};
    for (int i = 0; i < 7; ++i) {
        body.insert(body.end(), {0x00, 0x00});
    }
    body.push_back(0x80);
    body.insert(body.end(), {'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 0x00});
    body.insert(body.end(), {0x02, 0x01, 'Z', 0x00, 0x00});
    const std::string expected = std::string(22, 'A') + "bcdefghhhhZZZZ";
    const auto e = Expand(Archive(36, body), 36);
    EXPECT_EQ(e.result, 36u);
    EXPECT_EQ(e.output, Text(expected));
}

TEST(Jdlz, LiteralsBeyondAFullOutputAreSkipped) {
    const auto e = Expand(Archive(2, {0x00, 0x00, 'a', 'b', 'c', 'd'}), 2);
    EXPECT_EQ(e.result, 2u);
    EXPECT_EQ(e.output, Text("ab"));
}

TEST(Jdlz, ALiteralBeyondAFullOutputLeavesTheReadPositionWhereItIs) {
    // Output full after 'A' 'B': the six literals after them count off the body but do not move
    // the read position, so the next literal-flag byte is read from the first of them.
    // Read from there (0x00: eight literals) the rest is two more literals, skipped too; read
    // from its own place (0x01) it would be a match from before the start.
    const auto fromStuckPosition = Expand(
        Archive(2, {0x00, 0x00, 'A', 'B', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}),
        2);
    EXPECT_EQ(fromStuckPosition.result, 2u);
    EXPECT_EQ(fromStuckPosition.output, Text("AB"));
    // Here the stuck byte 'c' (0x63) announces a match, which the one byte left cannot hold;
    // the flag byte in its own place (0x00) would announce a literal.
    EXPECT_EQ(Expand(Archive(2, {0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 'i'}), 2)
                  .result,
              0u);
}

// Writes a body token by token, with the seed flag bytes and every inline flag byte where the
// expander looks for it.
class BodyWriter {
public:
    BodyWriter& Literals(std::size_t count, uint8_t first = 'a') {
        for (std::size_t i = 0; i < count; ++i) {
            body_.push_back(static_cast<uint8_t>(first + i % 26));
            EndToken(false);
        }
        return *this;
    }
    BodyWriter& Match(uint8_t b0, uint8_t b1, bool near) {
        body_[literalFlagAt_] |= static_cast<uint8_t>(1u << literalBits_);
        if (near) {
            body_[formFlagAt_] |= static_cast<uint8_t>(1u << formBits_);
        }
        body_.insert(body_.end(), {b0, b1});
        EndToken(true);
        return *this;
    }
    [[nodiscard]] const Bytes& Body() const { return body_; }

private:
    void EndToken(bool match) {
        if (++literalBits_ == 8) {
            literalFlagAt_ = body_.size();
            body_.push_back(0);
            literalBits_ = 0;
        }
        if (match && ++formBits_ == 8) {
            formFlagAt_ = body_.size();
            body_.push_back(0);
            formBits_ = 0;
        }
    }
    Bytes body_ = {0, 0};
    std::size_t literalFlagAt_ = 0;
    std::size_t formFlagAt_ = 1;
    unsigned literalBits_ = 0;
    unsigned formBits_ = 0;
};

// The fast loop copies in wide chunks and only tests match distances; these archives sit just
// past the limits it relies on.
TEST(Jdlz, FastLoopGuards) {
    // 'x', a near match F0 FF (distance 1, length 4098), then twelve literals: 4111 bytes, too
    // few for the fast loop's slack after the long match.
    const Bytes nearTheEnd = {0x4a, 0x44, 0x4c, 0x5a, 0x02, 0x10, 0x00, 0x00, 0x0f,
                              0x10, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x02, 0x01,
                              0x78, 0xf0, 0xff, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
                              0x00, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c};
    const auto e = Expand(nearTheEnd, 4111);
    EXPECT_EQ(e.result, 4111u);
    EXPECT_EQ(e.output, Text(std::string(4099, 'x') + "ABCDEFGHIJKL"));

    // A far match reaching 2064 bytes back after only 20 literals, while the output has room
    // for the fast loop.
    const Bytes body = BodyWriter()
                           .Literals(20)
                           .Match(0xFF, 0xFF, false)
                           .Literals(100)
                           .Match(0xF0, 0xFF, true)
                           .Match(0xF0, 0xFF, true)
                           .Body();
    EXPECT_EQ(Expand(Archive(20 + 34 + 100 + 2 * 4098, body), 8350).result, 0u);
}

TEST(Jdlz, ArchivesThatDoNotFitTheirHeaderAreRefused) {
    const Bytes eightLiterals = {0x00, 0x00, '1', '2', '3', '4', '5', '6', '7', '8'};
    Bytes eighthMatchWithoutFormByte = {0xFE, 0xFF, 'A'};
    for (int i = 0; i < 7; ++i) {
        eighthMatchWithoutFormByte.insert(eighthMatchWithoutFormByte.end(), {0x00, 0x00});
    }
    eighthMatchWithoutFormByte.insert(eighthMatchWithoutFormByte.end(), {0x01, 0x00, 0x00});
    Bytes badMagic = kWorkedExample;
    badMagic[3] = 'Y';
    Bytes tooLong = kWorkedExample;
    tooLong[12] = 23;
    Bytes tooShort = kWorkedExample;
    tooShort[12] = 17;
    Bytes matchTooLong = kWorkedExample;
    matchTooLong[8] = 7;
    Bytes bodyShort = kWorkedExample;
    bodyShort[8] = 11;

    struct Case {
        const char* reason;
        Bytes archive;
        std::size_t outputSize;
    };
    const Case cases[] = {
        {"magic is not JDLZ", badMagic, 8},
        {"version 1", Archive(8, {0x04, 0x01, 'A', 'B', 0x01, 0x03}, 1), 8},
        {"version 3", Archive(8, {0x04, 0x01, 'A', 'B', 0x01, 0x03}, 3), 8},
        {"uncompressedSize 0", Archive(0, {0x00, 0x00, 'a'}), 0},
        {"shorter than a header", Bytes(kWorkedExample.begin(), kWorkedExample.begin() + 15), 8},
        {"compressedSize below 18", tooShort, 8},
        {"compressedSize beyond the bytes given", tooLong, 8},
        {"no body to produce anything", Archive(1, {0x00, 0x00}), 1},
        {"more than 2049 bytes per body byte", Archive(4 * 2049 + 1, {0x04, 0x01, 'A', 'B'}),
         4 * 2049 + 1},
        {"output smaller than uncompressedSize", kWorkedExample, 7},
        {"body ends inside a match", Archive(8, {0x02, 0x01, 'a', 0x00}), 8},
        {"body ends before the next literal-flag byte", Archive(8, eightLiterals), 8},
        {"body ends before the next match-form byte", Archive(40, eighthMatchWithoutFormByte), 40},
        {"near match before the output start", Archive(8, {0x01, 0x01, 0x00, 0x00}), 8},
        {"far match before the output start", Archive(40, {0x02, 0x00, 'a', 0x00, 0x00}), 40},
        {"match runs past uncompressedSize", matchTooLong, 7},
        {"body ends cleanly three bytes short of the size", bodyShort, 11},
        {"body of literals ends one byte short", Archive(4, {0x00, 0x00, 'a', 'b', 'c'}), 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Expand(c.archive, c.outputSize).result, 0u) << c.reason;
    }
}

TEST(Jdlz, ExpandedSizeRefusesForgedSizesBeforeAnyAllocation) {
    EXPECT_EQ(JdlzExpandedSize(kWorkedExample), 8u);
    EXPECT_EQ(JdlzExpandedSize(Archive(0xFFFFFFFF, {0x00, 0x00, 'a'})), 0u);
    EXPECT_EQ(JdlzExpandedSize(Archive(2049, {0x00, 0x00, 'a'})), 2049u);
    EXPECT_EQ(JdlzExpandedSize(Archive(2050, {0x00, 0x00, 'a'})), 0u);
    // A body long enough by the ratio for more than INT32_MAX bytes: refused all the same,
    // since no file of that size could be written back.
    const Bytes longBody(1u << 20, 0);
    EXPECT_EQ(JdlzExpandedSize(Archive(0x7FFFFFFF, longBody)), 0x7FFFFFFFu);
    EXPECT_EQ(JdlzExpandedSize(Archive(0x80000000, longBody)), 0u);
}

// Archives of our compressor over random runs, repeats and noise, long enough for the
// expander's fast loop, each also damaged in a few ways: the expander must agree with the plain
// byte-by-byte one on every byte and every refusal.
TEST(Jdlz, AgreesWithAPlainExpanderOnDamagedArchives) {
    std::mt19937 rng(11);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 40; ++round) {
        Bytes input;
        while (input.size() < 20000) {
            const unsigned kind = rng() % 4;
            const std::size_t n = 1 + rng() % 300;
            for (std::size_t i = 0; i < n; ++i) {
                if (kind == 0) {
                    input.push_back(static_cast<uint8_t>(rng()));
                } else if (kind == 1) {
                    input.push_back(static_cast<uint8_t>(round));
                } else if (input.size() > 2100) {
                    input.push_back(
                        input[input.size() - (kind == 2 ? 1 + n % 16 : 17 + n * 7 % 2047)]);
                }
            }
        }
        const Bytes archive = CompressJdlz(input);
        const auto damage = [&](Bytes a, int kind) {
            if (kind == 1) {
                a.resize(a.size() - rng() % 40);
                a[12] = static_cast<uint8_t>(a.size());
                a[13] = static_cast<uint8_t>(a.size() >> 8);
            } else if (kind == 2) {
                a[18 + rng() % (a.size() - 18)] ^= static_cast<uint8_t>(1u << (rng() % 8));
            } else if (kind == 3) {
                a[8] = static_cast<uint8_t>(rng());
                a[9] = static_cast<uint8_t>(rng());
            } else if (kind == 4) {
                a[10] = static_cast<uint8_t>(a[10] + 1);
            }
            return a;
        };
        for (int kind = 0; kind < 5; ++kind) {
            const Bytes a = damage(archive, kind);
            const auto expected = test::ReferenceExpandJdlz(a);
            const uint32_t claimed = ReadJdlzHeader(a).uncompressedSize;
            const auto e = Expand(a, claimed);
            ASSERT_EQ(e.result != 0, expected.has_value()) << round << " " << kind;
            if (expected) {
                ++accepted;
                ASSERT_EQ(e.output, *expected) << round << " " << kind;
            } else {
                ++refused;
            }
        }
    }
    EXPECT_GT(accepted, 60);
    EXPECT_GT(refused, 15);
}

// Round trips through our compressor.
Bytes RoundTrip(const Bytes& input) {
    const Bytes archive = CompressJdlz(input);
    EXPECT_FALSE(archive.empty());
    EXPECT_EQ(JdlzExpandedSize(archive), input.size());
    const auto e = Expand(archive, input.size());
    EXPECT_EQ(e.result, input.size());
    return e.output;
}

TEST(JdlzCompress, RoundTripsVariedData) {
    std::mt19937 rng(6);
    const auto random = [&rng](std::size_t n) {
        Bytes b(n);
        for (auto& x : b) {
            x = static_cast<uint8_t>(rng());
        }
        return b;
    };
    Bytes farRepeats = random(3000);
    for (std::size_t i = 0; i < 20000; ++i) {
        farRepeats.push_back(farRepeats[farRepeats.size() - 17 - (i / 50) % 2047]);
    }
    Bytes mixed;
    for (int i = 0; i < 300; ++i) {
        const Bytes noise = random(static_cast<std::size_t>(rng() % 40));
        mixed.insert(mixed.end(), noise.begin(), noise.end());
        mixed.insert(mixed.end(), static_cast<std::size_t>(rng() % 5000), static_cast<uint8_t>(i));
        const std::string name = "CAR_" + std::to_string(i % 7) + "_NAME";
        mixed.insert(mixed.end(), name.begin(), name.end());
    }
    struct Case {
        const char* reason;
        Bytes input;
    };
    const Case cases[] = {
        {"one byte", {0x7F}},
        {"two bytes", {1, 2}},
        {"three equal bytes", {9, 9, 9}},
        {"a long run beyond one match", Bytes(100000, 0)},
        {"incompressible", random(50000)},
        {"near and far repeats", farRepeats},
        {"runs, names and noise", mixed},
        {"period 16 and 17",
         [] {
             Bytes b;
             for (int i = 0; i < 10000; ++i) {
                 b.push_back(static_cast<uint8_t>(i % (i < 5000 ? 16 : 17)));
             }
             return b;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundTrip(c.input), c.input) << c.reason;
    }
}

TEST(JdlzCompress, CompressesRunsAndRepeatsAndGivesNoArchiveForEmptyInput) {
    EXPECT_TRUE(CompressJdlz({}).empty());
    EXPECT_LT(CompressJdlz(Bytes(1 << 20, 'r')).size(), 700u);
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "the car drives along the road ";
    }
    EXPECT_LT(CompressJdlz(Text(text)).size(), text.size() / 10);
    const Bytes noise = [] {
        std::mt19937 rng(1);
        Bytes b(4096);
        for (auto& x : b) {
            x = static_cast<uint8_t>(rng());
        }
        return b;
    }();
    // Incompressible data costs one flag byte per eight literals.
    EXPECT_LE(CompressJdlz(noise).size(), 18 + 4096 + 4096 / 8 + 2);
}

}  // namespace
}  // namespace carsetta
