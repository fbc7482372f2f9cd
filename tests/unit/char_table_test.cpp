/*
 * Checks the parsing of character tables and the byte translation built from them. ParseCharTable
 * reads pairs of numbers from text, ReadCharTableFile does so from a file, and ComposeCharMaps
 * folds the pairs into 256-entry maps for both directions. MapFileToShown then translates a text
 * in place, while the tests apply shownToFile themselves. The composed maps are finally compared
 * with a literal pair-by-pair translation on random tables.
 */
#include "core/char_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Reads just the counted entries, as those past pairCount are not part of the table.
Pairs PairsOf(const CharTable& table) {
    Pairs pairs;
    for (uint32_t i = 0; i < table.pairCount; ++i) {
        pairs.emplace_back(table.fileCode[i], table.shownCode[i]);
    }
    return pairs;
}

struct ParseCase {
    const char* reason;
    std::string file;
    Pairs expected;
};

// A line is a number, a TAB, a number, a TAB, then text skipped up to '#' and the line break. A
// missing '#' or second TAB makes the skipping run into the next line, so 68 and 69 are lost while
// 70 and 71 survive. Numbers take C prefixes and stop at the first unfit character: "018" is octal
// 01, so 1. Of "00000000012345" the first 11 characters count, which is octal 12, so 10. A zero on
// either side ends the table and keeps the pairs before it.
const ParseCase kParseCases[] = {
    {"one pair with its comment", "0x80\t0x41\t#comment\n", {{0x80, 0x41}}},
    {"hex, octal and decimal", "0x41\t0101\t#\n65\t0X41\t#\n", {{65, 65}, {65, 65}}},
    {"carriage return before the line feed", "1\t2\t#c\r\n3\t4\t# d\r\n", {{1, 2}, {3, 4}}},
    {"text before the '#'", "1\t2\tany text # comment\n3\t4\t#\n", {{1, 2}, {3, 4}}},
    {"a first pair with 0 gives no table", "0\t65\t#\n1\t2\t#\n", {}},
    {"a 0 in the second number ends the table", "1\t2\t#\n3\t0\t#\n5\t6\t#\n", {{1, 2}}},
    {"a line without '#' loses the next line",
     "66\t67\t\n68\t69\t#\n70\t71\t#\n",
     {{66, 67}, {70, 71}}},
    {"more than 254 characters before the '#'",
     "1\t2\t" + std::string(300, 'x') + "#\n3\t4\t#\n",
     {{1, 2}, {3, 4}}},
    {"the last line without a break", "1\t2\t#", {{1, 2}}},
    {"the end of the bytes ends the second field", "1\t2", {{1, 2}}},
    {"the end of the bytes in the first field gives no table", "12", {}},
    {"blanks and signs", "  +12\t 0x1F\t#\n-1\t300\t#\n", {{12, 31}, {-1, 300}}},
    {"clamped to the 32-bit range",
     "2147483648\t-2147483649\t#\n0x7fffffff\t-0x80000000\t#\n",
     {{INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}}},
    {"far beyond the range", "99999999999\t-99999999999\t#\n", {{INT32_MAX, INT32_MIN}}},
    {"octal stops at 8", "018\t5\t#\n", {{1, 5}}},
    {"an octal 08 is 0 and ends the table", "08\t5\t#\n", {}},
    {"0x without a hex digit is 0", "0xg\t5\t#\n", {}},
    {"a field without digits is 0", "abc\t5\t#\n", {}},
    {"only 11 characters of a field count", "1\t00000000012345\t#\n3\t4\t#\n", {{1, 10}, {3, 4}}},
    {"a missing second TAB runs into the next line",
     "66\t67\n68\t69\t#\n70\t71\t#\n",
     {{66, 67}, {70, 71}}},
    {"an empty file", "", {}},
};

TEST(CharTable, ParseTable) {
    for (const auto& c : kParseCases) {
        CharTable table;
        const bool loaded = ParseCharTable(test::Bytes(c.file), table);
        EXPECT_EQ(PairsOf(table), c.expected) << c.reason;
        // Success means at least one pair was read; a table cut short by a zero still counts as
        // loaded.
        EXPECT_EQ(loaded, !c.expected.empty()) << c.reason;
    }
}

TEST(CharTable, ReadsAtMost1024Pairs) {
    std::string file;
    for (int i = 1; i <= 1100; ++i) {
        file += std::to_string(i) + "\t" + std::to_string(i + 1) + "\t#\n";
    }
    CharTable table;
    ASSERT_TRUE(ParseCharTable(test::Bytes(file), table));
    // The 76 surplus lines are ignored without an error. Index 1023 holds the 1024th line, 1024
    // and 1025.
    EXPECT_EQ(table.pairCount, 1024u);
    EXPECT_EQ(table.fileCode[1023], 1024);
    EXPECT_EQ(table.shownCode[1023], 1025);
}

TEST(CharTable, ReadCharTableFile) {
    test::TempDir dir;
    CharTable table;
    // An arbitrary count that shows whether a failed open touches the table.
    table.pairCount = 77;
    EXPECT_FALSE(ReadCharTableFile(dir.File("String error"), table));
    EXPECT_EQ(table.pairCount, 77u) << "unchanged when the file cannot be opened";

    test::WriteBytes(dir.File("table.txt"), test::Bytes("0x80\t0x41\t#A\r\n0x81\t66\t#B\r\n"));
    ASSERT_TRUE(ReadCharTableFile(dir.File("table.txt"), table));
    EXPECT_EQ(PairsOf(table), (Pairs{{0x80, 0x41}, {0x81, 66}}));
    std::string text = "\x80\x81z";
    MapFileToShown(table, text);
    EXPECT_EQ(text, "ABz");

    test::WriteBytes(dir.File("zero.txt"), test::Bytes("0\t65\t#\n"));
    EXPECT_FALSE(ReadCharTableFile(dir.File("zero.txt"), table));
    // Unlike a failed open, a file that opens but has no usable pair clears the two pairs loaded
    // before.
    EXPECT_EQ(table.pairCount, 0u);
}

CharTable TableOf(const Pairs& pairs) {
    CharTable table;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        table.fileCode[i] = pairs[i].first;
        table.shownCode[i] = pairs[i].second;
    }
    table.pairCount = static_cast<uint32_t>(pairs.size());
    // The maps are derived from the pairs and their count, so this must come after both are set;
    // MapFileToShown and shownToFile would otherwise not reflect them.
    ComposeCharMaps(table);
    return table;
}

std::string Shown(const CharTable& table, std::string text) {
    MapFileToShown(table, text);
    return text;
}

// As a save writes the texts back: every byte through the shown-to-file map.
std::string Stored(const CharTable& table, std::string text) {
    for (char& c : text) {
        // The cast to uint8_t keeps bytes from 0x80 up as indexes 128 to 255, where a signed char
        // would give a negative one.
        c = static_cast<char>(table.shownToFile[static_cast<uint8_t>(c)]);
    }
    return text;
}

TEST(CharTable, TranslationExamples) {
    const auto letterA = TableOf({{0x80, 0x41}});
    EXPECT_EQ(Shown(letterA, "\x80x\x41"), "AxA");
    EXPECT_EQ(Stored(letterA, "AxA"), "\x80x\x80") << "every A, also one stored as 0x41";

    // Pairs apply in table order to the current value, so 1 becomes 2 and then 3. Storing walks
    // the same order with the columns swapped: 3 becomes 2 at the second pair, when the first has
    // already passed. Storing is thus no exact inverse, as 1 is shown as 3 but stored as 2.
    const auto chain = TableOf({{1, 2}, {2, 3}});
    EXPECT_EQ(Shown(chain, "\x01\x02\x03"), "\x03\x03\x03");
    EXPECT_EQ(Stored(chain, "\x03\x02\x01"), "\x02\x01\x01");

    // 0xFF stays because it is compared as 255, not -1. 0x144 keeps 0x44, and -0xBE keeps 0x42.
    const auto outside = TableOf({{-1, 0x41}, {0x141, 0x42}, {0x43, 0x144}, {0x45, -0xBE}});
    EXPECT_EQ(Shown(outside, "\xFF\x41\x43\x45"), "\xFF\x41\x44\x42")
        << "out-of-range numbers never match; a replacement keeps its low 8 bits";

    const auto toZero = TableOf({{0x41, 0x100}, {0x41, 0x42}});
    EXPECT_EQ(Shown(toZero, "A"), "B") << "a pair that would make a zero byte is skipped";
}

// The rule itself: every counted pair, in table order, on the byte's current value.
uint8_t TranslateLiterally(uint8_t byte, const std::array<int32_t, kMaxCharPairs>& compared,
                           const std::array<int32_t, kMaxCharPairs>& replaced, uint32_t count) {
    // Held in 32 bits so that a table number such as 0x141 is compared whole and does not match
    // byte 0x41.
    int32_t value = byte;
    for (uint32_t j = 0; j < count; ++j) {
        if (value == compared[j]) {
            const int32_t replacement = replaced[j] & 0xFF;
            if (replacement != 0) {
                value = replacement;
            }
        }
    }
    return static_cast<uint8_t>(value);
}

TEST(CharTable, ComposedMapsEqualTryingEveryPair) {
    // The fixed seed and plain % make the same tables on every run, so a failing round number can
    // be reproduced.
    std::mt19937 random(20261221);
    // Small values make chains and repeats; the others are the ones that never match.
    const int32_t unusual[] = {-1, -255, 256, 257, 511, 0x141, INT32_MAX, INT32_MIN, 0x1FF00};
    // Kind 0 gives 1 to 6, kind 1 gives 1 to 255, anything else an unusual value. As replacements
    // the unusual ones still act by their low byte: 257 writes 1, while 256 gives zero and is
    // skipped.
    auto member = [&](int kind) -> int32_t {
        switch (kind) {
            case 0:
                return static_cast<int32_t>(random() % 6 + 1);
            case 1:
                return static_cast<int32_t>(random() % 255 + 1);
            default:
                return unusual[random() % std::size(unusual)];
        }
    };
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    for (int round = 0; round < 400; ++round) {
        CharTable table;
        // Every tenth round fills the table to its limit of 1024 pairs; the rest use 1 to 64.
        const uint32_t count = round % 10 == 0 ? 1024 : static_cast<uint32_t>(random() % 64 + 1);
        const int mix = round % 3;  // chains only, bytes, or everything
        for (uint32_t i = 0; i < count; ++i) {
            // The remainder by mix + 1 picks a kind from 0 to mix, so mix 0 yields small numbers
            // alone and mix 2 all three kinds.
            table.fileCode[i] = member(static_cast<int>(random() % static_cast<unsigned>(mix + 1)));
            table.shownCode[i] =
                member(static_cast<int>(random() % static_cast<unsigned>(mix + 1)));
        }
        table.pairCount = count;
        ComposeCharMaps(table);
        std::string expectedShown = all;
        std::string expectedStored = all;
        for (std::size_t b = 0; b < 256; ++b) {
            expectedShown[b] = static_cast<char>(TranslateLiterally(
                static_cast<uint8_t>(b), table.fileCode, table.shownCode, count));
            // The reverse direction swaps the two columns but keeps the table order.
            expectedStored[b] = static_cast<char>(TranslateLiterally(
                static_cast<uint8_t>(b), table.shownCode, table.fileCode, count));
        }
        ASSERT_EQ(Shown(table, all), expectedShown) << "round " << round;
        ASSERT_EQ(Stored(table, all), expectedStored) << "round " << round;
    }
}

}  // namespace
}  // namespace lexinor
