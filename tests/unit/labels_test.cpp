#include "core/labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/unit/language_fixture.h"

namespace lexinor {
namespace {

using Names = std::vector<std::optional<std::string>>;

// Every entry's name, as the list gets them.
Names ReadLabelNames(std::span<const uint8_t> labels, const LanguagePositions& positions,
                     uint32_t entryCount) {
    Names names(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        if (const auto name = LabelNameAt(labels, positions, i)) {
            names[i] = std::string(*name);
        }
    }
    return names;
}
using test::LanguageFixture;

// A document of three entries and the positions it gives.
LanguagePositions DocumentPositions(uint32_t tableOffset = 16) {
    LanguageFileHeader header;
    header.entryCount = 3;
    header.tableOffset = tableOffset;
    return PositionsOf(header);
}

TEST(Labels, MatchedByPositionNotByHash) {
    LanguageFixture labels;
    labels.hashes = {0x11, 0x22, 0x33};  // not the document's hashes
    labels.texts = {"MENU_OPEN", "", "CAR_NAME"};
    EXPECT_EQ(ReadLabelNames(labels.Build(), DocumentPositions(), 3),
              (Names{"MENU_OPEN", "", "CAR_NAME"}));
}

TEST(Labels, ReadAtTheDocumentsPositionsNotItsOwnHeader) {
    LanguageFixture labels;
    labels.chunkId = 0;  // neither header field is looked at
    labels.version = 0;
    labels.tableOffset = 24;
    labels.gap = std::vector<uint8_t>(12, 0);
    labels.hashes = {1, 2, 3};
    labels.texts = {"a", "b", "c"};
    const auto bytes = labels.Build();
    EXPECT_EQ(ReadLabelNames(bytes, DocumentPositions(24), 3), (Names{"a", "b", "c"}));
    // A document whose table starts 8 bytes earlier reads the gap and the entries shifted:
    // offsets 0, 0 and 2 from a pool that starts at the third entry's hash (3).
    EXPECT_EQ(ReadLabelNames(bytes, DocumentPositions(16), 3), (Names{"\x03", "\x03", ""}));
}

TEST(Labels, CutAfter255Bytes) {
    LanguageFixture labels;
    labels.hashes = {1, 2, 3};
    labels.texts = {std::string(300, 'L'), std::string(255, 'M'), "x"};
    const auto names = ReadLabelNames(labels.Build(), DocumentPositions(), 3);
    EXPECT_EQ(names[0], std::string(255, 'L'));
    EXPECT_EQ(names[1], std::string(255, 'M'));
    EXPECT_EQ(names[2], "x");
}

TEST(Labels, NeverReadOutsideTheBytes) {
    LanguageFixture fixture;
    fixture.hashes = {1, 2, 3};
    fixture.texts = {"one", "two", "three"};
    const auto whole = fixture.Build();
    const std::size_t poolPos = 20 + 4 + 3 * 8;

    struct Case {
        const char* reason;
        std::vector<uint8_t> bytes;
        Names expected;
    };
    auto cut = [&whole](std::size_t size) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size));
    };
    auto withOffset = [&whole](uint32_t entry, uint32_t offset) {
        auto bytes = whole;
        for (int k = 0; k < 4; ++k) {
            bytes[24 + 8 * entry + 4 + static_cast<uint32_t>(k)] =
                static_cast<uint8_t>(offset >> (8 * k));
        }
        return bytes;
    };
    const Case cases[] = {
        {"an empty file", {}, {std::nullopt, std::nullopt, std::nullopt}},
        {"the table ends inside entry 1's offset field",
         cut(24 + 8 + 7),
         {std::nullopt, std::nullopt, std::nullopt}},
        {"the table holds entry 0 only, its label outside",
         cut(24 + 8 + 4),
         {std::nullopt, std::nullopt, std::nullopt}},
        {"the pool cut inside the last label", cut(poolPos + 10), {"one", "two", "th"}},
        {"the pool ends right before the last label",
         cut(poolPos + 8),
         {"one", "two", std::nullopt}},
        {"an offset beyond the end", withOffset(1, 1000), {"one", std::nullopt, "three"}},
        {"the largest offset wraps to the zero byte before the pool",
         withOffset(0, 0xFFFFFFFF),
         {"", "two", "three"}},
        {"an offset at a zero byte", withOffset(2, 3), {"one", "two", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadLabelNames(c.bytes, DocumentPositions(), 3), c.expected) << c.reason;
    }
}

TEST(Labels, LabelPositionsWrapAt32Bits) {
    LanguageFixture labels;
    labels.hashes = {0x41, 2, 3};
    labels.texts = {"a", "b", "c"};
    auto bytes = labels.Build();
    // The pool starts at 48; 2^32 - 24 points at the first hash of the table (offset 24).
    bytes[28] = 0xe8;
    bytes[29] = bytes[30] = bytes[31] = 0xff;
    EXPECT_EQ(ReadLabelNames(bytes, DocumentPositions(), 3), (Names{"A", "b", "c"}));
}

TEST(Labels, PositionsBeyondThe32BitRange) {
    LanguageFixture labels;
    labels.hashes = {1, 2, 3};
    labels.texts = {"a", "b", "c"};
    const auto names = ReadLabelNames(labels.Build(), DocumentPositions(0xFFFFFFF8), 3);
    EXPECT_EQ(names, (Names{std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace lexinor

namespace lexinor {
namespace {

// Every entry's name by hash, as the command-line tools get them.
Names ByHash(const LanguageFixture& labels, const LanguageFixture& document) {
    const std::vector<uint8_t> bytes = labels.Build();
    const std::vector<uint8_t> doc = document.Build();
    const std::vector<uint32_t> starts = LabelStartsByHash(bytes, LanguageFileView(doc));
    Names names(starts.size());
    for (std::size_t j = 0; j < starts.size(); ++j) {
        if (starts[j] != kNoLabel) {
            names[j] = std::string(TextAt(bytes, starts[j], kMaxLabelLength));
        }
    }
    return names;
}

LanguageFixture Of(std::vector<uint32_t> hashes, std::vector<std::string> texts) {
    LanguageFixture f;
    f.hashes = std::move(hashes);
    f.texts = std::move(texts);
    return f;
}

TEST(LabelsByHash, AnOlderLabelsFileNamesEveryEntryItKnowsAndNoneWrongly) {
    const LanguageFixture labels =
        Of({0x10, 0x20, 0x30, 0x20}, {"MENU_START", "LAP", "MENU_QUIT", "LAP_2"});
    // Entries inserted (0x50), removed (0x30), moved, and a third of a hash the labels have
    // twice: the k-th entry of a hash gets the k-th label of it.
    const LanguageFixture document = Of({0x20, 0x50, 0x10, 0x20, 0x20}, {"a", "b", "c", "d", "e"});
    EXPECT_EQ(ByHash(labels, document),
              (Names{"LAP", std::nullopt, "MENU_START", "LAP_2", std::nullopt}));
}

TEST(LabelsByHash, ReadWithItsOwnHeaderAndPositions) {
    LanguageFixture labels = Of({0x10, 0x20}, {"ONE", std::string(300, 'x')});
    labels.tableOffset = 24;
    labels.gap = std::vector<uint8_t>(12, 0xEE);
    EXPECT_EQ(ByHash(labels, Of({0x20, 0x10}, {"a", "b"})), (Names{std::string(255, 'x'), "ONE"}));
}

TEST(LabelsByHash, NeverReadsOutsideTheBytesNorTrustsItsCount) {
    const LanguageFixture document = Of({0x10, 0x20, 0x30}, {"a", "b", "c"});
    // A count far beyond the bytes: only the entries that are there are read.
    LanguageFixture huge = Of({0x10, 0x20}, {"ONE", "TWO"});
    std::vector<uint8_t> bytes = huge.Build();
    bytes[12] = bytes[13] = bytes[14] = bytes[15] = 0xFF;  // entryCount
    const std::vector<uint8_t> doc = document.Build();
    std::vector<uint32_t> starts = LabelStartsByHash(bytes, LanguageFileView(doc));
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NE(starts[0], kNoLabel);
    EXPECT_EQ(starts[2], kNoLabel);

    // A label offset past the end, a table past the end, and no bytes at all.
    LanguageFixture outside = Of({0x10, 0x20}, {"ONE", "TWO"});
    bytes = outside.Build();
    bytes[24 + 12] = 0x7F;  // the second entry's offset
    starts = LabelStartsByHash(bytes, LanguageFileView(doc));
    EXPECT_NE(starts[0], kNoLabel);
    EXPECT_EQ(starts[1], kNoLabel);
    LanguageFixture farTable = Of({0x10}, {"ONE"});
    farTable.tableOffset = 0x7FFFFFF0;
    for (const std::vector<uint8_t>& b : {farTable.Build(), std::vector<uint8_t>{}}) {
        starts = LabelStartsByHash(b, LanguageFileView(doc));
        EXPECT_EQ(starts, std::vector<uint32_t>(3, kNoLabel));
    }
}

}  // namespace
}  // namespace lexinor
