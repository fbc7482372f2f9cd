/*
 * Builds language files in memory, checks them, rewrites them with other texts and compares the
 * results byte for byte. The bytes come from LanguageFixture, single header or table fields are
 * patched with WithU32 or PutU32, and results are read back through TextsOf or at raw positions.
 * BuildLanguageImage also writes the new text offsets into the bytes it is given, so a test that
 * checks this effect must call it directly, since the Build helper works on a copy. Positions
 * written as numbers follow the fixture's layout: a 20-byte header, the gap, 8 bytes per entry,
 * then the pool.
 */
#include "core/language_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "tests/support/language_image.h"
#include "tests/unit/language_fixture.h"

using common::ByteReader;
using common::PutU32;

namespace lexinor {
namespace {

using test::BuildLanguageImage;
using test::BuildLanguageImageFrom;
using test::LanguageFixture;

// The table starts at tableOffset + 8 = 24, two 8-byte entries put the pool at 40, and "A" and
// "BC" with their zeros end the file at 45. Many tests patch fixed positions in it: 28 is entry
// 0's offset field and 36 is entry 1's, so a change to the gap or the entries breaks them.
LanguageFixture TwoEntryExample() {
    LanguageFixture f;
    f.tableOffset = 16;
    f.hashes = {31, 160};
    f.texts = {"A", "BC"};
    return f;
}

// Takes the file by value because the build stores new text offsets in it; callers can go on
// comparing with their unchanged bytes.
std::vector<uint8_t> Build(std::vector<uint8_t> fileBytes, const std::vector<std::string>& texts) {
    std::vector<uint8_t> image;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a failure the caller still goes on with whatever the image holds.
    EXPECT_EQ(BuildLanguageImage(fileBytes, texts, image), BuildResult::Built);
    return image;
}

// Goes by the entry count in the bytes, not by the texts a test passed in, and copies each text
// into a string of its own.
std::vector<std::string> TextsOf(const std::vector<uint8_t>& bytes) {
    LanguageFileView view(bytes);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        texts.emplace_back(view.Text(i));
    }
    return texts;
}

TEST(LanguageFile, TwoEntryExampleHasItsLayoutAndWritesBackByteForByte) {
    const auto bytes = TwoEntryExample().Build();
    const std::vector<uint8_t> expected = {
        0x00, 0x90, 0x03, 0x00, 45, 0, 0, 0, 16,  0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0,  // header
        0,    0,    0,    0,                                                         // gap
        31,   0,    0,    0,    0,  0, 0, 0, 160, 0, 0, 0, 2, 0, 0, 0,               // table
        'A',  0,    'B',  'C',  0};                                                  // pool
    ASSERT_EQ(bytes, expected);
    ASSERT_EQ(CheckLanguageFile(bytes), LanguageFileCheck::Accepted);

    LanguageFileView view(bytes);
    EXPECT_EQ(view.TablePos(), 24u);
    EXPECT_EQ(view.PoolPos(), 40u);
    EXPECT_EQ(view.Entry(1).hash, 160u);
    EXPECT_EQ(view.Entry(1).textOffset, 2u);
    EXPECT_EQ(TextsOf(bytes), (std::vector<std::string>{"A", "BC"}));

    EXPECT_EQ(Build(bytes, {"A", "BC"}), bytes);
}

// A table larger than one written piece: every entry keeps its hash and gets its new offset,
// and the document's bytes take the same offsets.
TEST(LanguageFile, ALargeTableIsWrittenWholeInPieces) {
    // 70000 entries make a table of 560000 bytes. The multiplier is odd, so the products stay
    // distinct modulo 2^32 and a swapped or repeated entry would show. Text lengths cycle through
    // 0 to 4, which includes empty texts.
    LanguageFixture f;
    f.trailing = {7, 8, 9};
    for (uint32_t i = 0; i < 70000; ++i) {
        f.hashes.push_back(i * 2654435761u);
        f.texts.push_back(std::string(i % 5, static_cast<char>('a' + i % 26)));
    }
    std::vector<uint8_t> bytes = f.Build();
    LanguageFixture expected = f;
    // Changing every third text shifts the offsets after it, so nearly the whole table has to be
    // rewritten. The fixture lays out the same texts on its own, which gives the expected bytes
    // without using the code under test.
    for (uint32_t i = 0; i < 70000; i += 3) {
        expected.texts[i] = "new " + std::to_string(i);
    }
    EXPECT_EQ(Build(bytes, expected.texts), expected.Build());

    // Built once more without the helper, because only a direct call leaves the new offsets in
    // this test's own bytes. The comparison covers the table alone: the pool behind it still holds
    // the old texts.
    std::vector<uint8_t> image;
    ASSERT_EQ(BuildLanguageImage(bytes, expected.texts, image), BuildResult::Built);
    const std::vector<uint8_t> want = expected.Build();
    const std::size_t poolPos = 24 + 8 * 70000;
    EXPECT_TRUE(std::equal(bytes.begin() + 24, bytes.begin() + poolPos, want.begin() + 24))
        << "the kept table holds the new offsets";
}

TEST(LanguageFile, ShortChunkSizeAppendsTheBytesFromItsOldValue) {
    auto f = TwoEntryExample();
    // 37 lies inside entry 1's offset field (36 to 39), so the 8 bytes from 37 to 44 count as
    // trailing data although they are also table and pool. The image gets its own 45 bytes first
    // and these 8 after them, 53 in all, with chunkSize corrected to 45.
    f.chunkSizeOverride = 37;
    const auto bytes = f.Build();
    ASSERT_EQ(bytes.size(), 45u);
    EXPECT_EQ(TextsOf(bytes), (std::vector<std::string>{"A", "BC"}));

    const auto image = Build(bytes, {"A", "BC"});
    ASSERT_EQ(image.size(), 53u);
    ByteReader r(image);
    EXPECT_EQ(r.U32(4), 45u);
    // The copied tail starts with three bytes of entry 1's offset. It equals the old bytes only
    // because the texts are unchanged and that offset is 2 again.
    EXPECT_TRUE(std::equal(image.begin() + 45, image.end(), bytes.begin() + 37));
    EXPECT_TRUE(std::equal(image.begin() + 8, image.begin() + 45, bytes.begin() + 8));
}

TEST(LanguageFile, LongerTextMovesTheNextOffset) {
    // "ABC" takes 4 bytes with its zero, so entry 1 moves from offset 2 to 4 and the file ends at
    // 40 + 4 + 3 = 47. Its offset field is at 24 + 12: past entry 0's 8 bytes and its own 4-byte
    // hash.
    const auto image = Build(TwoEntryExample().Build(), {"ABC", "BC"});
    ASSERT_EQ(image.size(), 47u);
    ByteReader r(image);
    EXPECT_EQ(r.U32(4), 47u);
    EXPECT_EQ(r.U32(24 + 4), 0u);
    EXPECT_EQ(r.U32(24 + 12), 4u);
    EXPECT_EQ(TextsOf(image), (std::vector<std::string>{"ABC", "BC"}));
}

TEST(LanguageFile, SharedAndEmptyTextsGetTheirOwnPlaces) {
    LanguageFixture f;
    f.hashes = {1, 2, 3};
    f.texts = {"Hi", "", "x"};
    auto bytes = f.Build();
    // Entries 0 and 2 point at the same text.
    ASSERT_TRUE(PutU32(bytes, 24 + 16 + 4, 0));
    EXPECT_EQ(TextsOf(bytes), (std::vector<std::string>{"Hi", "", "Hi"}));

    // Sharing is not kept: the new pool is "Hi", an empty text and "Hi" again, at 0, 3 and 4. The
    // old "x" is gone, as no entry pointed at it any more.
    const auto image = Build(bytes, TextsOf(bytes));
    ByteReader r(image);
    EXPECT_EQ(r.U32(24 + 4), 0u);
    EXPECT_EQ(r.U32(24 + 12), 3u);  // the empty text still takes its zero byte
    EXPECT_EQ(r.U32(24 + 20), 4u);
    EXPECT_EQ(TextsOf(image), (std::vector<std::string>{"Hi", "", "Hi"}));
}

// A save passes texts that lie in the file's bytes on as runs of those bytes: whatever the
// views, the image is the one their copies make.
TEST(LanguageFile, TextsViewedInTheFileMakeTheImageTheirCopiesMake) {
    LanguageFixture f;
    f.hashes = {1, 2, 3, 4};
    f.texts = {"one", "two", "", "three"};
    // From here the texts lie at 0, 4, 8 and 9, and the last zero is at 14. The offsets and
    // lengths in the cases below count on this layout.
    const std::size_t pool = 24 + 8 * 4;
    // A text as (offset into the pool, length); kNone an empty view of nothing, kOutside a
    // text of another buffer, kBefore one that starts in the bytes before the file's.
    using Text = std::pair<int, std::size_t>;
    constexpr int kNone = -1;
    constexpr int kOutside = -2;
    constexpr int kBefore = -3;
    const std::string outside = "TWO!";
    // Changes one letter only, so with the map "one" must come out as "One" whether the text was
    // viewed in the file or copied.
    std::array<uint8_t, 256> map{};
    for (std::size_t b = 0; b < map.size(); ++b) {
        map[b] = static_cast<uint8_t>(b == 'o' ? 'O' : b);
    }
    const struct {
        const char* what;
        std::vector<Text> texts;
        bool dropLastZero = false;
        std::vector<Text> second = {};  // the second answers, where they differ
    } cases[] = {
        {"every text in place", {{0, 3}, {4, 3}, {kNone, 0}, {9, 5}}},
        {"one text changed", {{0, 3}, {kOutside, 4}, {kNone, 0}, {9, 5}}},
        {"the start of a text: no zero after it", {{0, 2}, {4, 3}, {kNone, 0}, {9, 5}}},
        {"one text twice", {{0, 3}, {0, 3}, {kNone, 0}, {9, 5}}},
        {"texts out of order", {{4, 3}, {0, 3}, {8, 0}, {9, 5}}},
        {"empty texts where no zero follows the run", {{0, 3}, {kNone, 0}, {4, 0}, {9, 5}}},
        {"the last text at the end of the bytes", {{0, 3}, {4, 3}, {kNone, 0}, {9, 5}}, true},
        // The zero in the file's header after it.
        {"a text before the bytes", {{kBefore, 5}, {4, 3}, {kNone, 0}, {9, 5}}},
        {"a shorter second answer",
         {{0, 7}, {4, 3}, {kNone, 0}, {9, 5}},
         false,
         {{0, 3}, {4, 3}, {kNone, 0}, {9, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file's bytes after two others.
        std::vector<uint8_t> buffer = f.Build();
        // Gives kBefore something to view within the same buffer: five bytes from its start are
        // 'x', 'y' and the header's 0x00, 0x90, 0x03. The header's fourth byte, 0, follows them.
        buffer.insert(buffer.begin(), {'x', 'y'});
        if (c.dropLastZero) {
            // Nothing lies after the bytes that could be read.
            buffer.pop_back();
            buffer.shrink_to_fit();
        }
        const std::span<const uint8_t> bytes = std::span(buffer).subspan(2);
        // Counts the requests per entry, so that a case can answer the second one differently.
        std::vector<int> asked(c.texts.size());
        const auto view = [&](uint32_t i) {
            // The count is compared before it goes up, so only the second request for an entry
            // gets the second answer. In the last case entry 0 is first the 7 bytes "one", zero,
            // "two", and then just "one".
            const auto [offset, length] =
                asked[i]++ == 1 && !c.second.empty() ? c.second[i] : c.texts[i];
            return offset == kNone      ? std::string_view()
                   : offset == kOutside ? std::string_view(outside)
                   : offset == kBefore
                       ? std::string_view(reinterpret_cast<const char*>(buffer.data()), length)
                       : std::string_view(
                             reinterpret_cast<const char*>(bytes.data() + pool + offset), length);
        };
        for (const std::array<uint8_t, 256>* poolMap :
             {&map, static_cast<decltype(&map)>(nullptr)}) {
            const auto image = [&](EntryTextView textOf) {
                // Both builds must get the same sequence of answers; counts left from the previous
                // one would hide the changed second answer.
                std::fill(asked.begin(), asked.end(), 0);
                // Prepare comes first and takes over the text source; Write then hands the image
                // to the callback in pieces, which are joined here in the order they arrive.
                LanguageImageWriter writer;
                EXPECT_EQ(writer.Prepare(bytes, std::move(textOf)), BuildResult::Built);
                std::vector<uint8_t> out;
                writer.Write(
                    [&out](std::span<const uint8_t> piece) {
                        out.insert(out.end(), piece.begin(), piece.end());
                    },
                    poolMap);
                return out;
            };
            const std::vector<uint8_t> viewed =
                image([&](uint32_t i, std::string&) { return view(i); });
            // The scratch string puts the text outside the file's bytes, so this build cannot
            // reuse runs of them and serves as the reference.
            const std::vector<uint8_t> copied = image([&](uint32_t i, std::string& scratch) {
                scratch.assign(view(i));
                return std::string_view(scratch);
            });
            EXPECT_EQ(viewed, copied);
            // Two empty images would be equal as well; four entries show that a real one was
            // written.
            EXPECT_EQ(TextsOf(viewed).size(), 4u);
        }
    }
}

TEST(LanguageFile, TrailingDataAndUninterpretedBytesSurviveAnEdit) {
    LanguageFixture f;
    // The table starts at 20 + 8 = 28, and the 8 gap bytes fill 20 to 27. The fixture does not
    // derive one from the other, so tableOffset and the gap's size have to change together.
    f.tableOffset = 20;
    f.gap = {9, 8, 7, 6, 5, 4, 3, 2};
    f.hashes = {0xffffffffu};
    f.texts = {"old"};
    f.trailing = {0xAA, 0xBB, 0x00, 0xCC};
    const auto bytes = f.Build();
    const auto image = Build(bytes, {"new text"});
    EXPECT_TRUE(std::equal(f.gap.begin(), f.gap.end(), image.begin() + 20));
    EXPECT_TRUE(std::equal(f.trailing.begin(), f.trailing.end(), image.end() - 4));
    // "new text" is 5 bytes longer than "old"; nothing else may change the size.
    EXPECT_EQ(image.size(), bytes.size() + 5);
}

TEST(LanguageFile, PoolMapTranslatesEveryPoolByteButNothingElse) {
    std::array<uint8_t, 256> map{};
    for (int b = 0; b < 256; ++b) {
        map[static_cast<std::size_t>(b)] = static_cast<uint8_t>(b);
    }
    map['A'] = 0x80;
    auto f = TwoEntryExample();
    // Hashes with the same byte value as the mapped letter would show a map applied to the table
    // too.
    f.hashes = {'A', 'A'};
    auto bytes = f.Build();
    std::vector<uint8_t> image;
    const std::vector<std::string> texts = {"AB", "A"};
    ASSERT_EQ(BuildLanguageImage(bytes, texts, image, &map), BuildResult::Built);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 40, image.end()),
              (std::vector<uint8_t>{0x80, 'B', 0, 0x80, 0}));
    EXPECT_EQ(image[24], 'A');  // hashes are not text
}

TEST(LanguageFile, NoEntriesCannotBeBuilt) {
    LanguageFixture f;
    auto bytes = f.Build();
    // The check accepts a file without entries although a build refuses it, so Accepted alone does
    // not promise that an image can be made.
    ASSERT_EQ(CheckLanguageFile(bytes), LanguageFileCheck::Accepted);
    EXPECT_EQ(LanguageFileView(bytes).PoolPos(), LanguageFileView(bytes).TablePos());
    std::vector<uint8_t> image;
    EXPECT_EQ(BuildLanguageImage(bytes, {}, image), BuildResult::NoEntries);
}

// A header that claims far more entries than the bytes hold is refused before anything is
// held per entry: here that would be 4 GB of text sizes.
TEST(LanguageFile, AnEntryTableBeyondTheBytesIsRefusedBeforeAnything) {
    auto bytes = TwoEntryExample().Build();
    ASSERT_TRUE(PutU32(bytes, 12, 0xFFFFFFFF));  // entryCount
    std::vector<uint8_t> image;
    std::size_t asked = 0;
    const EntryTextSource textOf = [&asked](uint32_t, std::string& text) {
        ++asked;
        text.assign(1, 'x');
    };
    // CheckLanguageFile calls the same entry count InvalidSize; the build has its own result for
    // it. The counter shows that no text was asked for, and the image stays empty.
    EXPECT_EQ(BuildLanguageImageFrom(bytes, textOf, image), BuildResult::OffsetOutside);
    EXPECT_EQ(asked, 0u);
    EXPECT_TRUE(image.empty());
}

TEST(LanguageFile, MissingTextsAreSavedEmptyAndExtraTextsAreNot) {
    auto bytes = TwoEntryExample().Build();
    // The file's entry count decides how many texts are saved, not the length of the list: entries
    // past its end become empty, and texts past the last entry are ignored.
    EXPECT_EQ(TextsOf(Build(bytes, {"Z"})), (std::vector<std::string>{"Z", ""}));
    EXPECT_EQ(TextsOf(Build(bytes, {"1", "2", "3"})), (std::vector<std::string>{"1", "2"}));
}

struct AcceptCase {
    const char* reason;
    std::vector<uint8_t> bytes;
    LanguageFileCheck expected;
};

// Works on its own copy and returns it, so calls can be nested to patch several fields while the
// original stays as it was.
std::vector<uint8_t> WithU32(std::vector<uint8_t> bytes, uint64_t pos, uint32_t value) {
    EXPECT_TRUE(PutU32(bytes, pos, value));
    return bytes;
}

TEST(LanguageFile, AcceptanceTestsInTheirOrder) {
    const auto good = TwoEntryExample().Build();
    // Several cases break two rules at once to pin the order: length, chunk id, version, then the
    // table. Entry count 0xffffffff needs more than 32 bits: 24 + 8 * 0xffffffff would wrap to 16
    // and seem to fit in 45 bytes. A table offset of 11 puts the table at 19, inside the 20-byte
    // header. Without entries the table's position does not matter.
    const std::vector<AcceptCase> cases = {
        {"the example", good, LanguageFileCheck::Accepted},
        {"empty file", {}, LanguageFileCheck::InvalidSize},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 19),
         LanguageFileCheck::InvalidSize},
        {"other chunk id", WithU32(good, 0, 0x39001), LanguageFileCheck::NotSupported},
        {"chunk id tested before version", WithU32(WithU32(good, 0, 0), 8, 15),
         LanguageFileCheck::NotSupported},
        {"version 15", WithU32(good, 8, 15), LanguageFileCheck::WrongVersion},
        {"version 17", WithU32(good, 8, 17), LanguageFileCheck::WrongVersion},
        {"wrong version before a bad table", WithU32(WithU32(good, 8, 15), 12, 1000),
         LanguageFileCheck::WrongVersion},
        {"chunkSize disagrees with the length", WithU32(good, 4, 999), LanguageFileCheck::Accepted},
        {"table runs past the end", WithU32(good, 12, 3), LanguageFileCheck::InvalidSize},
        {"huge entry count", WithU32(good, 12, 0xffffffffu), LanguageFileCheck::InvalidSize},
        {"table offset past the end", WithU32(good, 16, 0xfffffff8u),
         LanguageFileCheck::InvalidSize},
        {"table overlaps the header", WithU32(good, 16, 11), LanguageFileCheck::InvalidSize},
        {"no entries, table over the header", WithU32(WithU32(good, 12, 0), 16, 0),
         LanguageFileCheck::Accepted},
        {"no entries, table past the end", WithU32(WithU32(good, 12, 0), 16, 0xfffffff8u),
         LanguageFileCheck::Accepted},
        {"table right after the header", WithU32(WithU32(good, 16, 12), 12, 0),
         LanguageFileCheck::Accepted},
        {"header only, no entries", std::vector<uint8_t>{0x00, 0x90, 0x03, 0, 20, 0, 0,  0, 16, 0,
                                                         0,    0,    0,    0, 0,  0, 12, 0, 0,  0},
         LanguageFileCheck::Accepted},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckLanguageFile(c.bytes), c.expected) << c.reason;
    }
    EXPECT_EQ(MessageKeyOf(LanguageFileCheck::InvalidSize), "Error_InvalidSize");
    EXPECT_EQ(MessageKeyOf(LanguageFileCheck::NotSupported), "Error_NotSupported");
    EXPECT_EQ(MessageKeyOf(LanguageFileCheck::WrongVersion), "Error_WrongVersion");
}

TEST(LanguageFile, TextsNeverReadOutsideTheFile) {
    auto bytes = TwoEntryExample().Build();
    // Entry 0 starts far outside the file, entry 1 just past its last byte.
    bytes = WithU32(bytes, 24 + 4, 1000);
    // 40 + 5 = 45 is the file's size, the first position that no longer exists.
    bytes = WithU32(bytes, 24 + 12, 5);
    bytes.back() = 'Z';
    ASSERT_EQ(CheckLanguageFile(bytes), LanguageFileCheck::Accepted);
    EXPECT_EQ(TextsOf(bytes), (std::vector<std::string>{"", ""}));
    bytes = WithU32(bytes, 24 + 12, 2);
    EXPECT_EQ(TextsOf(bytes)[1], "BCZ");  // no zero before the end: runs to the end
}

TEST(LanguageFile, TextPositionsWrapAt32Bits) {
    // The pool starts at 40: an offset of 2^32 - 16 points at the entry table (offset 24),
    // whose first hash is 31, and 2^32 - 1 at the last byte of entry 1's offset field.
    auto bytes = TwoEntryExample().Build();
    // 40 + 0xfffffff0 is 2^32 + 24, which wraps to 24. The hash there is stored as 31, 0, 0, 0, so
    // the text ends after one byte.
    bytes = WithU32(bytes, 24 + 4, 0xfffffff0u);
    bytes = WithU32(bytes, 24 + 12, 0xffffffffu);
    // Entry 1 wraps to 39, the 0xff just written as the top byte of its own offset, and runs on
    // through 'A' at 40 to the zero at 41. The literal is split because 'A' would otherwise be
    // read as a further hex digit.
    EXPECT_EQ(TextsOf(bytes), (std::vector<std::string>{"\x1f",
                                                        "\xff"
                                                        "A"}));
}

TEST(LanguageFile, ChunkSizeBeyondTheFileGivesNoTrailingData) {
    // With the chunk's end past the file there is nothing to append, and the image gets the true
    // chunkSize of 45 again.
    auto bytes = WithU32(TwoEntryExample().Build(), 4, 0xfffffff0u);
    const auto image = Build(bytes, {"A", "BC"});
    EXPECT_EQ(image, TwoEntryExample().Build());
}

// A chunkSize inside the entry table makes the end of the table, as the document keeps it (with
// the new textOffsets), part of the trailing data.
TEST(LanguageFile, TrailingDataFromInsideTheTableCarriesTheNewOffsets) {
    auto bytes = WithU32(TwoEntryExample().Build(), 4, 37);
    // Entry 1's new offset, 301 = 2D 01 00 00, has its last three bytes at 37..39.
    std::vector<uint8_t> image;
    ASSERT_EQ(
        BuildLanguageImage(bytes, std::vector<std::string>{std::string(300, 'x'), "w"}, image),
        BuildResult::Built);
    // The table ends at 40, the new pool takes 301 + 2 = 303 bytes, and the old bytes 37 to 44 add
    // 8.
    ASSERT_EQ(image.size(), 40u + 303u + 8u);
    // The document's bytes keep the new offsets too.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 40),
              (std::vector<uint8_t>{0x2D, 0x01, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 36, image.begin() + 40),
              (std::vector<uint8_t>{0x2D, 0x01, 0x00, 0x00}));
    // The first three bytes are the upper part of the new offset 301, the rest is the old pool.
    // The table must therefore be updated before the trailing data is copied from it.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 343, image.end()),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 'A', 0, 'B', 'C', 0}));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 8),
              (std::vector<uint8_t>{343 & 0xff, 343 >> 8, 0, 0}));
}

struct DropCase {
    const char* reason;
    std::vector<uint8_t> bytes;
    std::size_t keptSize;  // the size once cut; the whole size when the bytes must stay whole
};

// chunkSize is 64 bits wide so that -1 can mean the chunk's true end while 0 and 0xfffffff0 remain
// values to test.
std::vector<uint8_t> ExampleWith(std::vector<uint8_t> trailing, int64_t chunkSize = -1) {
    auto f = TwoEntryExample();
    f.trailing = std::move(trailing);
    f.chunkSizeOverride = chunkSize;
    return f.Build();
}

// Whatever is dropped, a save must not see the difference: the image (and the result) built
// from the cut bytes equals the one built from the whole file, for every text set.
TEST(LanguageFile, DroppingThePoolChangesNoImage) {
    LanguageFixture gap = TwoEntryExample();
    gap.tableOffset = 20;
    gap.gap = {9, 8, 7, 6, 5, 4, 3, 2};
    gap.trailing = {0xAA, 0, 0xBB};
    // Its 16 pool bytes belong to no entry: table and pool both start at 24, and the file is 40
    // bytes long.
    LanguageFixture noEntries;
    noEntries.texts = {"pool", "of nothing"};
    const std::vector<uint8_t> example = ExampleWith({});
    // The kept size is the pool's start plus the trailing data. With chunkSize 42 and one byte
    // added, the file has 46 bytes, the 4 from 42 on are kept, and 40 + 4 = 44. If chunkSize is at
    // or before the pool's start, the trailing data covers the whole pool and nothing can go.
    const std::vector<DropCase> cases = {
        {"no trailing data", ExampleWith({}), 40},
        {"trailing data", ExampleWith({1, 2, 0, 3}), 44},
        {"chunkSize beyond the end", ExampleWith({1, 2}, 0xfffffff0u), 40},
        {"chunkSize at the file's end plus one", ExampleWith({}, 46), 40},
        {"chunkSize equal to poolPos: no pool to drop", ExampleWith({}, 40), 45},
        {"chunkSize inside the pool", ExampleWith({7}, 42), 44},
        {"chunkSize before poolPos", ExampleWith({}, 37), 45},
        {"chunkSize 0", ExampleWith({5}, 0), 46},
        {"uninterpreted bytes and trailing data", gap.Build(), 44 + 3},
        {"texts outside the file", WithU32(WithU32(ExampleWith({4}), 28, 1000), 36, 0xffffffffu),
         41},
        {"entryCount 0 with a pool", noEntries.Build(), 24},
        {"entryCount 0, table over the header", WithU32(noEntries.Build(), 16, 0), 40},
        {"entryCount 0, table past the end", WithU32(noEntries.Build(), 16, 0xfffffff8u), 40},
        {"header only", WithU32(std::vector<uint8_t>(example.begin(), example.begin() + 20), 12, 0),
         20},
    };
    std::array<uint8_t, 256> map{};
    for (int b = 0; b < 256; ++b) {
        map[static_cast<std::size_t>(b)] = static_cast<uint8_t>(b == 'A' ? 0x80 : b);
    }
    // Against two entries these sets are too short, unchanged, changed and too long.
    const std::vector<std::vector<std::string>> textSets = {
        {}, {"A", "BC"}, {"a longer text", ""}, {"x", "y", "z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<uint8_t> cut = c.bytes;
        const uint8_t* before = cut.data();
        // The result tells whether anything was cut, so it must be false when the size stays the
        // same.
        EXPECT_EQ(DropTextPool(cut), c.keptSize != c.bytes.size());
        ASSERT_EQ(cut.size(), c.keptSize);
        if (c.keptSize != c.bytes.size()) {
            EXPECT_NE(cut.data(), before);  // a new buffer, so the old one's room is freed
            EXPECT_EQ(cut.capacity(), cut.size());
        }
        for (const auto& texts : textSets) {
            for (const auto* poolMap : {static_cast<const std::array<uint8_t, 256>*>(nullptr),
                                        static_cast<const std::array<uint8_t, 256>*>(&map)}) {
                // Starts afresh for each text set and map, while the cut bytes carry the offsets
                // of earlier saves along. The images must still agree, since a build replaces
                // those offsets before they are used.
                std::vector<uint8_t> whole = c.bytes;
                std::vector<uint8_t> fromWhole;
                std::vector<uint8_t> fromCut;
                // Twice, as a document saves twice from the same template.
                for (int save = 0; save < 2; ++save) {
                    // The form that leaves its bytes as they are builds the same image.
                    const std::vector<uint8_t> kept = whole;
                    std::vector<uint8_t> fromKept;
                    // Does what the list form does with a short list: entries without a text get
                    // an empty one.
                    const EntryTextSource textOf = [&texts](uint32_t i, std::string& text) {
                        text = i < texts.size() ? texts[i] : std::string();
                    };
                    const BuildResult k = BuildLanguageImageOf(kept, textOf, fromKept, poolMap);
                    const BuildResult a = BuildLanguageImage(whole, texts, fromWhole, poolMap);
                    // The results are compared rather than expected to be Built, because the cases
                    // with entry count 0 must be refused alike in every form.
                    ASSERT_EQ(k, a) << texts.size() << " texts, save " << save;
                    EXPECT_EQ(fromKept, fromWhole) << texts.size() << " texts, save " << save;
                    const BuildResult b = BuildLanguageImage(cut, texts, fromCut, poolMap);
                    ASSERT_EQ(a, b) << texts.size() << " texts, save " << save;
                    EXPECT_EQ(fromWhole, fromCut) << texts.size() << " texts, save " << save;
                }
            }
        }
    }
}

}  // namespace
}  // namespace lexinor
