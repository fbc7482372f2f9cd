/*
 * Checks that two language files are compared by pairing the k-th entry of a hash in one with the
 * k-th entry of that hash in the other, wherever the entries stand. The merge tests use the same
 * pairing to carry a translation into an updated file. Both groups share the constant fixtures
 * below, so an index in an expected row is a position in one of those lists. Tests that need a
 * variation edit a copy of a fixture and then build its bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language_diff.h"
#include "core/language_merge.h"
#include "tests/unit/language_fixture.h"

namespace lexinor {
namespace {

using test::LanguageFixture;

LanguageFixture FileOf(std::vector<uint32_t> hashes, std::vector<std::string> texts) {
    LanguageFixture f;
    f.hashes = std::move(hashes);
    f.texts = std::move(texts);
    return f;
}

// A made-up game update: 0x20 and 0x30 moved, 0x10 reworded, 0x50 removed, 0x60 added, and
// the hash 0x40 three times where it was twice: its second text changed, its third is new.
const LanguageFixture kOld = FileOf({0x10, 0x20, 0x30, 0x40, 0x40, 0x50},
                                    {"Start", "Options", "Quit", "Lap", "Lap 2", "Gone"});
// The hash 0x40 stands at 3, 5 and 6 here and at 3 and 4 in kOld, so 3 pairs with 3, 5 with 4, and
// 6 is left without a partner.
const LanguageFixture kNew =
    FileOf({0x20, 0x60, 0x10, 0x40, 0x30, 0x40, 0x40},
           {"Options", "Brand new", "Start race", "Lap", "Quit", "Lap two", "Lap 3"});

// The compared fields of a DiffRow, with a defaulted equality so that whole lists can be checked
// at once, order included.
struct RowText {
    DiffKind kind;
    uint32_t a;
    uint32_t b;
    bool operator==(const RowText&) const = default;
};

std::vector<RowText> RowsOf(const LanguageDiff& diff) {
    std::vector<RowText> rows;
    for (const DiffRow& r : diff.rows) {
        rows.push_back({r.kind, r.indexA, r.indexB});
    }
    return rows;
}

TEST(LanguageDiff, AGameUpdateGivesEachDifferenceOnce) {
    const auto oldBytes = kOld.Build();
    const auto newBytes = kNew.Build();
    const LanguageDiff diff =
        DiffLanguageFiles(LanguageFileView(oldBytes), LanguageFileView(newBytes));
    // The unchanged entries are 0x20, 0x30 and the first 0x40. They count but give no row, which
    // leaves 2 + 1 + 2 = 5 rows.
    EXPECT_EQ(diff.added, 2u);
    EXPECT_EQ(diff.removed, 1u);
    EXPECT_EQ(diff.changed, 2u);
    EXPECT_EQ(diff.unchanged, 3u);
    // Rows follow the order of the new file, with removed entries after them. The side that lacks
    // the entry holds kNoEntry.
    const std::vector<RowText> expected = {{DiffKind::Added, kNoEntry, 1},
                                           {DiffKind::Changed, 0, 2},
                                           {DiffKind::Changed, 4, 5},
                                           {DiffKind::Added, kNoEntry, 6},
                                           {DiffKind::Removed, 5, kNoEntry}};
    EXPECT_EQ(RowsOf(diff), expected);
    EXPECT_FALSE(diff.Same());

    // The other way round, every addition is a removal.
    const LanguageDiff back =
        DiffLanguageFiles(LanguageFileView(newBytes), LanguageFileView(oldBytes));
    EXPECT_EQ(back.added, 1u);
    EXPECT_EQ(back.removed, 2u);
    EXPECT_EQ(back.changed, 2u);
}

TEST(LanguageDiff, OrderAloneIsNoDifferenceButTheOccurrenceOfAHashIs) {
    // Hash 2 moves from positions 1 and 2 to 0 and 2, but "first" is still its first occurrence,
    // so all three pairs match.
    const auto a = FileOf({1, 2, 2}, {"x", "first", "second"}).Build();
    const auto moved = FileOf({2, 1, 2}, {"first", "x", "second"}).Build();
    const LanguageDiff same = DiffLanguageFiles(LanguageFileView(a), LanguageFileView(moved));
    EXPECT_TRUE(same.Same());
    EXPECT_EQ(same.unchanged, 3u);

    // The two entries of hash 2 swapped their texts: both changed.
    const auto swapped = FileOf({1, 2, 2}, {"x", "second", "first"}).Build();
    EXPECT_EQ(DiffLanguageFiles(LanguageFileView(a), LanguageFileView(swapped)).changed, 2u);

    const auto empty = FileOf({}, {}).Build();
    const LanguageDiff none = DiffLanguageFiles(LanguageFileView(empty), LanguageFileView(a));
    EXPECT_EQ(none.added, 3u);
    EXPECT_TRUE(DiffLanguageFiles(LanguageFileView(empty), LanguageFileView(empty)).Same());
}

TEST(LanguageDiff, OccurrencesCountEachHashOnItsOwn) {
    const auto bytes = FileOf({7, 8, 7, 7, 8}, {"", "", "", "", ""}).Build();
    // Hash 7 at positions 0, 2 and 3 counts 0, 1, 2, while hash 8 at 1 and 4 counts 0, 1 on its
    // own.
    EXPECT_EQ(OccurrencesOf(LanguageFileView(bytes)), (std::vector<uint32_t>{0, 0, 1, 2, 1}));
}

// The old original, its translation and the updated original of kOld / kNew.
const LanguageFixture kTranslated =
    FileOf({0x10, 0x20, 0x30, 0x40, 0x40, 0x50},
           {"Startuj", "Opcje", "Wyjdź", "Okrążenie", "Okrążenie 2", "Nie ma"});

TEST(LanguageMerge, TheUpdatedFileWithTheTranslationsItHasEntriesFor) {
    LanguageFixture updated = kNew;
    // The gap and trailing bytes are set in the updated file only, so finding them in the result
    // shows which input it is built on.
    updated.gap = {9, 8, 7, 6};
    updated.trailing = {0xAA, 0, 0xBB};
    const auto updatedBytes = updated.Build();
    const auto translatedBytes = kTranslated.Build();

    const MergeResult merged = MergeTranslation(translatedBytes, updatedBytes);
    ASSERT_EQ(merged.built, BuildResult::Built);
    LanguageFixture expected = updated;
    // Entries 1 and 6 have no translation and keep the updated text. Entry 5 takes "Okrążenie 2"
    // although its original was reworded: without the old original this goes unnoticed, hence a
    // review count of 0.
    expected.texts = {"Opcje", "Brand new",   "Startuj", "Okrążenie",
                      "Wyjdź", "Okrążenie 2", "Lap 3"};
    EXPECT_EQ(merged.image, expected.Build());
    EXPECT_EQ(merged.translated, 5u);
    EXPECT_EQ(merged.added, 2u);
    EXPECT_EQ(merged.removed, 1u);
    EXPECT_EQ(merged.review, 0u);
    ASSERT_EQ(merged.rows.size(), 3u);
    EXPECT_EQ(merged.rows[0].note, MergeNote::New);
    EXPECT_EQ(merged.rows[0].indexUpdated, 1u);
    EXPECT_EQ(merged.rows[1].indexUpdated, 6u);
    EXPECT_EQ(merged.rows[2].note, MergeNote::Removed);
    EXPECT_EQ(merged.rows[2].indexTranslated, 5u);
}

TEST(LanguageMerge, WithTheOldOriginalChangedOriginalsAreListedForReview) {
    const auto oldBytes = kOld.Build();
    // The span only points into oldBytes, which must outlive the merge.
    const std::span<const uint8_t> base(oldBytes);
    // The base lacks 0x70, so its translation cannot be known to be current.
    LanguageFixture translated = kTranslated;
    translated.hashes.push_back(0x70);
    translated.texts.push_back("Siedem");
    LanguageFixture updated = kNew;
    updated.hashes.push_back(0x70);
    updated.texts.push_back("Seven");

    const MergeResult merged = MergeTranslation(translated.Build(), updated.Build(), &base);
    // The three are 0x10 ("Start" became "Start race"), the second 0x40 ("Lap 2" became "Lap two")
    // and 0x70, which the base lacks.
    EXPECT_EQ(merged.review, 3u);
    std::vector<std::pair<MergeNote, uint32_t>> rows;
    for (const MergeRow& r : merged.rows) {
        // A removed entry has no place in the updated file, so its row is identified by its index
        // in the translation.
        rows.emplace_back(r.note,
                          r.note == MergeNote::Removed ? r.indexTranslated : r.indexUpdated);
    }
    const std::vector<std::pair<MergeNote, uint32_t>> expected = {
        {MergeNote::New, 1}, {MergeNote::Review, 2}, {MergeNote::Review, 5},
        {MergeNote::New, 6}, {MergeNote::Review, 7}, {MergeNote::Removed, 5}};
    EXPECT_EQ(rows, expected);
    // Row 1 is hash 0x10, entry 2 of the updated file but entry 0 of both the translation and the
    // base.
    EXPECT_EQ(merged.rows[1].indexTranslated, 0u);
    EXPECT_EQ(merged.rows[1].indexBase, 0u);
    EXPECT_EQ(merged.rows[4].indexBase, kNoEntry);
    // Review entries keep their translation.
    const LanguageFileView out(merged.image);
    EXPECT_EQ(out.Text(2), "Startuj");
    EXPECT_EQ(out.Text(7), "Siedem");
}

TEST(LanguageMerge, AnUpdatedFileWithoutEntriesIsTheResultAsItStands) {
    LanguageFixture updated = FileOf({}, {});
    updated.trailing = {1, 2, 3};
    // The claimed size of 30 is more than the bytes that are there. The result must still repeat
    // it, so nothing in the header is recomputed here.
    updated.chunkSizeOverride = 30;
    const auto bytes = updated.Build();
    const MergeResult merged = MergeTranslation(kTranslated.Build(), bytes);
    EXPECT_EQ(merged.built, BuildResult::Built);
    EXPECT_EQ(merged.image, bytes);
    EXPECT_EQ(merged.removed, 6u);
}

}  // namespace
}  // namespace lexinor
