/*
 * Checks how car records are found in a data image, how the image is loaded, and how earlier
 * records are put back from the undo journal. The image is a fixed-offset table of equal-sized
 * records, held expanded in memory even if the file on disk is a JDLZ archive. NoteInstall calls
 * build up the journal, and RestoreRecords then edits the image bytes in place, giving an outcome
 * for each slot it handled.
 */
#include "installer/car_table.h"

#include <gtest/gtest.h>

#include "tests/unit/installer_fixture.h"
#include "tools/jdlz/jdlz_compress.h"

namespace carsetta {
namespace {

using Bytes = std::vector<uint8_t>;

// The first four share both identity texts, so telling them apart in a restore takes the whole
// record, not just its identity.
const CarRecord kStock = test::MakeRecord("STK", "model", "body", "Stock", 1);
const CarRecord kFirst = test::MakeRecord("ONE", "model", "body", "First", 2);
const CarRecord kSecond = test::MakeRecord("TWO", "model", "body", "Second", 3);
const CarRecord kByHand = test::MakeRecord("HAND", "model", "body", "By hand", 4);
const CarRecord kOther = test::MakeRecord("OTH", "other", "body2", "Other", 5);

TEST(CarTable, SlotsAreThoseWhoseWholeRecordLiesWithinTheData) {
    // The count is the bytes after CarTableOffset divided by the record size, rounded down, and 0
    // if the data end earlier. One byte short of two records therefore still gives 1.
    const std::pair<std::size_t, uint32_t> cases[] = {
        {0, 0},
        {CarTableOffset, 0},
        {CarTableOffset + CarRecordSize - 1, 0},
        {CarTableOffset + CarRecordSize, 1},
        {CarTableOffset + 2 * CarRecordSize - 1, 1},
        {CarTableOffset + 5 * CarRecordSize + 7, 5},
    };
    for (const auto& [size, slots] : cases) {
        EXPECT_EQ(SlotsWithin(size), slots) << size;
    }
    const Bytes data = test::MakeDataImage({kOther, kStock});
    EXPECT_EQ(RecordOfSlot(data, 1)->bytes, kStock.bytes);
    EXPECT_FALSE(RecordOfSlot(data, 2).has_value());
    // The largest slot number must give no record, rather than an offset that wraps round into the
    // data.
    EXPECT_FALSE(RecordOfSlot(data, 0xFFFFFFFF).has_value());
}

TEST(CarTable, LoadsTheDataExpandedInMemoryOnly) {
    test::TempDir dir;
    const std::string path = dir.File("GlobalB.lzc");
    const Bytes data = test::MakeDataImage({kOther, kStock});
    const Bytes archive = CompressJdlz(data);
    DataImage image;
    EXPECT_EQ(LoadDataImage(path, image), DataLoad::OpenFailed);

    test::WriteBytes(path, archive);
    ASSERT_EQ(LoadDataImage(path, image), DataLoad::Loaded);
    EXPECT_TRUE(image.compressed);
    EXPECT_EQ(image.bytes, data);
    // Loading expands in memory and must leave the archive on disk untouched.
    EXPECT_EQ(test::ReadBytes(path), archive);

    test::WriteBytes(path, data);
    ASSERT_EQ(LoadDataImage(path, image), DataLoad::Loaded);
    // The same image object is loaded again, so the flag left over from the archive has to be
    // reset.
    EXPECT_FALSE(image.compressed);
    EXPECT_EQ(image.bytes, data);

    // Refused on expansion: the bytes as they are, which is what an install reads then.
    Bytes version3 = archive;
    // The first four bytes stay intact, so the file still passes for an archive and is refused,
    // instead of being loaded as plain data.
    version3[4] = 3;
    test::WriteBytes(path, version3);
    EXPECT_EQ(LoadDataImage(path, image), DataLoad::NotExpandable);
    EXPECT_EQ(image.bytes, version3);
}

// Slot 0 holds another car; slot 1 had kStock, then kFirst, then kSecond installed.
struct RestoreCase {
    const char* reason;
    // nullopt restores every slot the journal names, here slot 1 alone.
    std::optional<uint32_t> slot;
    RestoreSource source;
    bool force;
    const CarRecord& present;  // in slot 1
    SlotRestoreOutcome outcome;
    const CarRecord& after;  // in slot 1 afterwards
};

TEST(CarTable, RestoresOnlyOverRecordsTheJournalKnows) {
    UndoJournal journal;
    (void)NoteInstall(journal, 1, kStock, kFirst);
    (void)NoteInstall(journal, 1, kFirst, kSecond);
    using O = SlotRestoreOutcome;
    constexpr auto kPrevious = RestoreSource::Previous;
    constexpr auto kStockSource = RestoreSource::Stock;
    // For slot 1 the journal knows kStock, kFirst as previous and kSecond as latest; anything else
    // in the slot counts as changed and needs force. The rows share one journal and keep expecting
    // the same previous record, so a restore must not alter it.
    const RestoreCase cases[] = {
        {"undo the last install", 1, kPrevious, false, kSecond, O::Restored, kFirst},
        {"every slot of the journal", std::nullopt, kPrevious, false, kSecond, O::Restored, kFirst},
        {"twice: already there", 1, kPrevious, false, kFirst, O::AlreadyThere, kFirst},
        {"stock after two installs", 1, kStockSource, false, kSecond, O::Restored, kStock},
        {"stock after a restore", 1, kStockSource, false, kFirst, O::Restored, kStock},
        {"previous after a stock restore", 1, kPrevious, false, kStock, O::Restored, kFirst},
        {"changed by hand", 1, kPrevious, false, kByHand, O::Changed, kByHand},
        {"changed by hand, forced", 1, kPrevious, true, kByHand, O::Restored, kFirst},
        {"a slot the journal does not name", 0, kPrevious, true, kSecond, O::NotInJournal, kSecond},
    };
    for (const auto& c : cases) {
        Bytes data = test::MakeDataImage({kOther, c.present});
        const std::vector<SlotRestore> outcomes =
            RestoreRecords(journal, data, c.slot, c.source, c.force);
        ASSERT_EQ(outcomes.size(), 1u) << c.reason;
        EXPECT_EQ(outcomes[0].outcome, c.outcome) << c.reason;
        // Force was given for the slot outside the journal too, but the mark is set only where a
        // record was really restored.
        EXPECT_EQ(outcomes[0].forced, c.force && c.outcome == O::Restored) << c.reason;
        EXPECT_EQ(data, test::MakeDataImage({kOther, c.after})) << c.reason;
    }
    // The data no longer reach the slot.
    Bytes shortData = test::MakeDataImage({kOther});
    // Slot 1 would begin where these data end. Force overrides a changed record, not a missing
    // slot.
    const auto outcomes = RestoreRecords(journal, shortData, 1, kPrevious, true);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].outcome, O::NotInData);
    EXPECT_EQ(shortData, test::MakeDataImage({kOther}));
}

}  // namespace
}  // namespace carsetta
