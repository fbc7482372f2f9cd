/*
 * Checks that RestoreFromJournal puts back the record an install replaced, or leaves the data file
 * alone and says why. The fixture writes a data file with one record and, if wanted, an undo
 * journal beside it; the tests then restore and compare the status and the file's bytes. Damaged
 * journals, missing data and read-only files are covered as well.
 */
#include "installer/restore.h"

#include <gtest/gtest.h>

#include "installer/installer.h"
#include "installer/undo_journal.h"
#include "platform/path.h"
#include "tests/unit/installer_fixture.h"

namespace carsetta {
namespace {

using Bytes = std::vector<uint8_t>;

// Three records with different content: the one before the install, the installed one, and a later
// change the journal knows nothing of.
const CarRecord kStock = test::MakeRecord("STK", "model", "body", "Stock", 1);
const CarRecord kMod = test::MakeRecord("MOD", "model", "body", "Mod", 2);
const CarRecord kByHand = test::MakeRecord("HAND", "model", "body", "By hand", 3);

struct RestoreFixture {
    test::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string data = DataPathOf(test::MakeGameFolder(dir) + common::kPathSeparator);

    // The journal says that kMod replaced kStock in slot 0, whatever inSlot is. Passing kByHand
    // thus plays a change made after the install. A failed ASSERT leaves this function only, not
    // the calling test.
    void Lay(const CarRecord& inSlot, bool withJournal) {
        test::WriteBytes(data, test::MakeDataImage({inSlot}));
        if (withJournal) {
            UndoJournal journal;
            ASSERT_EQ(NoteInstall(journal, 0, kStock, kMod), JournalNote::Noted);
            ASSERT_TRUE(SaveUndoJournal(UndoJournalPath(data), journal));
        }
    }
};

TEST(RestoreFromJournal, GivesBackTheRecordOrSaysWhyNot) {
    struct Case {
        const char* why;
        CarRecord inSlot;
        bool withJournal;
        RestoreRequest request;
        RestoreStatus status;
        CarRecord after;
    };
    RestoreRequest dry;
    dry.dryRun = true;
    RestoreRequest forced;
    forced.force = true;
    RestoreRequest slot7;
    slot7.slot = 7;
    // The last column is what the slot must hold afterwards. A refusal and a dry run both leave it
    // as it was, but the dry run still reports Done.
    const Case cases[] = {
        {"restored", kMod, true, {}, RestoreStatus::Done, kStock},
        {"dry run writes nothing", kMod, true, dry, RestoreStatus::Done, kMod},
        {"no journal", kMod, false, {}, RestoreStatus::NoJournal, kMod},
        {"changed since the install", kByHand, true, {}, RestoreStatus::Refused, kByHand},
        {"forced over the change", kByHand, true, forced, RestoreStatus::Done, kStock},
        {"a slot the journal lacks", kMod, true, slot7, RestoreStatus::Refused, kMod},
    };
    for (const Case& c : cases) {
        RestoreFixture f;
        f.Lay(c.inSlot, c.withJournal);
        RestoreRequest request = c.request;
        request.dataPath = f.data;
        const RestoreReport r = RestoreFromJournal(request);
        EXPECT_EQ(r.status, c.status) << c.why;
        EXPECT_EQ(test::ReadBytes(f.data), test::MakeDataImage({c.after})) << c.why;
        if (c.status == RestoreStatus::Done) {
            ASSERT_EQ(r.slots.size(), 1u) << c.why;
            EXPECT_EQ(r.slots[0].restored.bytes, kStock.bytes) << c.why;
            // True for the dry run too, so Changed() alone does not prove that the file was
            // written.
            EXPECT_TRUE(r.Changed()) << c.why;
        }
    }
}

TEST(RestoreFromJournal, ADamagedJournalOrUnreadableDataStopsIt) {
    RestoreFixture f;
    f.Lay(kMod, true);
    Bytes journal = test::ReadBytes(UndoJournalPath(f.data));
    // One flipped bit must be noticed before anything is restored from the journal.
    journal[20] ^= 1;
    test::WriteBytes(UndoJournalPath(f.data), journal);
    RestoreRequest request;
    request.dataPath = f.data;
    EXPECT_EQ(RestoreFromJournal(request).status, RestoreStatus::JournalDamaged);

    // A second fixture with an intact journal, so that the missing data file is the only thing
    // wrong.
    RestoreFixture g;
    g.Lay(kMod, true);
    std::filesystem::remove(g.data);
    request.dataPath = g.data;
    EXPECT_EQ(RestoreFromJournal(request).status, RestoreStatus::DataUnreadable);
}

TEST(RestoreFromJournal, RefusesAReadOnlyDataFileAsAnInstallDoes) {
    RestoreFixture f;
    f.Lay(kMod, true);
    test::SetReadOnly(f.data, true);
    // Some accounts may write to read-only files, and then there is nothing to test. The flag is
    // cleared first because GTEST_SKIP returns at once.
    if (!test::ReadOnlyStopsWrites(f.data)) {
        test::SetReadOnly(f.data, false);
        GTEST_SKIP() << "read-only files are writable here";
    }
    RestoreRequest request;
    request.dataPath = f.data;
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return RestoreFromJournal(request).status == RestoreStatus::DataNotWritable; }));
    EXPECT_EQ(test::ReadBytes(f.data), test::MakeDataImage({kMod}));
    // Windows does not delete read-only files, so the flag goes before the folder does.
    test::SetReadOnly(f.data, false);
}

}  // namespace
}  // namespace carsetta
