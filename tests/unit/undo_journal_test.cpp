/*
 * Follows the undo journal from noting installations in memory through encoding and decoding to
 * loading it from disk. NoteInstall keeps one entry for each slot with three records: the one
 * before the first installation, the one before the last, and the one installed last. The encoded
 * bytes are a header, the entries in rising slot order and a checksum over all that precedes it.
 * Some damaged samples are left for the checksum to catch; others go through Resealed, so that the
 * layout checks are reached.
 */
#include "installer/undo_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/byte_order.h"
#include "tests/unit/installer_fixture.h"

using common::PutU32;

namespace carsetta {
namespace {

using Bytes = std::vector<uint8_t>;

// The three records differ, so a stock, previous or installed record that ends up in the wrong
// field shows.
const CarRecord kStock = test::MakeRecord("STK", "model", "body", "Stock", 1);
const CarRecord kFirst = test::MakeRecord("ONE", "model", "body", "First", 2);
const CarRecord kSecond = test::MakeRecord("TWO", "model", "body", "Second", 3);

TEST(Crc32, KnownValue) {
    const std::string text = "123456789";
    // The well-known check value of the common CRC-32 for these nine digits; another polynomial,
    // start value or final XOR would give a different one.
    EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

TEST(UndoJournal, NotesStockOnceAndThePreviousRecordOfEachInstall) {
    UndoJournal journal;
    EXPECT_EQ(NoteInstall(journal, 7, kStock, kFirst), JournalNote::Noted);
    EXPECT_EQ(NoteInstall(journal, 2, kStock, kSecond), JournalNote::Noted);
    // The second installation in slot 7 moves previous on to kFirst and installed to kSecond,
    // while stock stays kStock although the replaced record is now kFirst.
    EXPECT_EQ(NoteInstall(journal, 7, kFirst, kSecond), JournalNote::Noted);
    // The record already in the slot: nothing to undo, nothing noted.
    EXPECT_EQ(NoteInstall(journal, 7, kSecond, kSecond), JournalNote::Unchanged);
    // Slot 9 has no entry yet, and an installation that changes nothing must not make one.
    EXPECT_EQ(NoteInstall(journal, 9, kSecond, kSecond), JournalNote::Unchanged);

    ASSERT_EQ(journal.entries.size(), 2u);
    // Slot 2 was noted after slot 7 but comes first: the entries stay sorted by slot, as the
    // decoder demands.
    EXPECT_EQ(journal.entries[0].slot, 2u);
    const JournalEntry* e = journal.Find(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stock.bytes, kStock.bytes);
    EXPECT_EQ(e->previous.bytes, kFirst.bytes);
    EXPECT_EQ(e->installed.bytes, kSecond.bytes);
    EXPECT_EQ(journal.Find(9), nullptr);
}

TEST(UndoJournal, HoldsABoundedNumberOfSlots) {
    UndoJournal journal;
    for (uint32_t slot = 0; slot < kMaxJournalSlots; ++slot) {
        ASSERT_EQ(NoteInstall(journal, slot, kStock, kFirst), JournalNote::Noted);
    }
    EXPECT_EQ(NoteInstall(journal, 5000, kStock, kFirst), JournalNote::Full);
    // A slot it already holds can still be noted.
    EXPECT_EQ(NoteInstall(journal, 3, kFirst, kSecond), JournalNote::Noted);
    // A full journal is exactly as large as the limit that loading accepts, so whatever fits in
    // memory can be loaded again.
    EXPECT_EQ(EncodeUndoJournal(journal).size(), kMaxJournalSize);
}

// Slot 1 is installed once, so its stock and previous are both kStock. Slot 4 is installed twice
// and ends with kStock, kFirst and kSecond, three different records.
UndoJournal TwoSlots() {
    UndoJournal journal;
    (void)NoteInstall(journal, 1, kStock, kFirst);
    (void)NoteInstall(journal, 4, kStock, kFirst);
    (void)NoteInstall(journal, 4, kFirst, kSecond);
    return journal;
}

TEST(UndoJournal, EncodesAndDecodesEveryRecord) {
    const UndoJournal journal = TwoSlots();
    const Bytes bytes = EncodeUndoJournal(journal);
    ASSERT_EQ(bytes.size(), kJournalHeaderSize + 2 * kJournalEntrySize + kJournalTrailerSize);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'U', 'N', 'D', 'O'}));
    UndoJournal back;
    ASSERT_TRUE(DecodeUndoJournal(bytes, back));
    ASSERT_EQ(back.entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.entries[i].slot, journal.entries[i].slot);
        EXPECT_EQ(back.entries[i].stock.bytes, journal.entries[i].stock.bytes);
        EXPECT_EQ(back.entries[i].previous.bytes, journal.entries[i].previous.bytes);
        EXPECT_EQ(back.entries[i].installed.bytes, journal.entries[i].installed.bytes);
    }
    UndoJournal empty;
    // back still holds the two entries from above, so this also shows that decoding replaces what
    // was there.
    ASSERT_TRUE(DecodeUndoJournal(EncodeUndoJournal(empty), back));
    EXPECT_TRUE(back.entries.empty());
}

// The bytes with their checksum made right again, so that only the layout can refuse them.
Bytes Resealed(Bytes bytes) {
    // The checksum covers all bytes before the trailer. bytes must be at least as long as the
    // trailer, or this unsigned subtraction wraps.
    const std::size_t body = bytes.size() - kJournalTrailerSize;
    (void)PutU32(bytes, body, Crc32(std::span<const uint8_t>(bytes).first(body)));
    return bytes;
}

TEST(UndoJournal, RefusesDamagedBytes) {
    const Bytes good = EncodeUndoJournal(TwoSlots());
    // An entry starts with its slot number, low byte first. Writing one byte here turns slot 4
    // into 0 or 1, which then follows slot 1: out of order or a duplicate.
    const std::size_t secondSlot = kJournalHeaderSize + kJournalEntrySize;
    const auto changed = [&good](std::size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* reason;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 16)},
        {"one byte of a record changed", changed(secondSlot + 5000, good[secondSlot + 5000] ^ 1)},
        {"checksum changed", changed(good.size() - 1, good.back() ^ 0x80)},
        {"cut inside an entry", Resealed(Bytes(good.begin(), good.end() - 100))},
        {"one byte more", Resealed([&] {
             Bytes b = good;
             // Put in before the last four bytes, so Resealed overwrites the old checksum and just
             // the length is wrong.
             b.insert(b.end() - 4, 0);
             return b;
         }())},
        {"another magic", Resealed(changed(0, 'X'))},
        {"another version", Resealed(changed(4, 2))},
        {"another record size", Resealed(changed(8, 0x91))},
        {"more entries than it holds", Resealed(changed(12, 3))},
        {"slots out of order", Resealed(changed(secondSlot, 0))},
        {"a slot twice", Resealed(changed(secondSlot, 1))},
    };
    for (const auto& c : cases) {
        // Starts with two entries, so the check below shows that a refused decode empties the
        // journal and leaves no old entries to restore from.
        UndoJournal journal = TwoSlots();
        EXPECT_FALSE(DecodeUndoJournal(c.bytes, journal)) << c.reason;
        EXPECT_TRUE(journal.entries.empty()) << c.reason;
    }
}

TEST(UndoJournal, LoadsFromDisk) {
    test::TempDir dir;
    const std::string path = UndoJournalPath(dir.File("GlobalB.lzc"));
    EXPECT_EQ(path, dir.File("GlobalB.lzc.undo"));
    UndoJournal journal;
    EXPECT_EQ(LoadUndoJournal(path, journal), JournalLoad::Missing);
    ASSERT_TRUE(SaveUndoJournal(path, TwoSlots()));
    EXPECT_EQ(LoadUndoJournal(path, journal), JournalLoad::Loaded);
    EXPECT_EQ(journal.entries.size(), 2u);
    Bytes bytes = test::ReadBytes(path);
    // One flipped bit is enough, as a CRC-32 detects every single-bit error.
    bytes[100] ^= 1;
    test::WriteBytes(path, bytes);
    EXPECT_EQ(LoadUndoJournal(path, journal), JournalLoad::Damaged);
    // Too large to be a journal: refused on its size alone.
    test::WriteBytes(path, Bytes(kMaxJournalSize + 1));
    EXPECT_EQ(LoadUndoJournal(path, journal), JournalLoad::Damaged);
}

// A sparse file that the 32-bit programs could not even hold: refused before it is read, so the
// refusal is Damaged and never an allocation that fails (under Wine) or a read of 2 GB.
TEST(UndoJournal, AHugeJournalIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    const std::string path = dir.File("GlobalB.lzc.undo");
    test::WriteBytes(path, {});
    // 2,000,000,000 is below 2,147,483,647, so the size still fits a signed 32-bit number.
    std::filesystem::resize_file(path, 2'000'000'000);
    UndoJournal journal;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadUndoJournal(path, journal), JournalLoad::Damaged);
    // The time is what tells the cases apart: a journal read in full and then refused would be
    // Damaged too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace carsetta
