/*
 * Runs the car installer against a temporary game folder and checks its result, the message shown,
 * the bytes of the data file and, in many tests, the undo journal. InstallerFixture holds the
 * folder, the records and the scripted dialogs; most tests go through its Run, while a few call
 * InstallIntoFolder with a CarReader that supplies the record without a file dialog. Together the
 * tests pin down an order: choose the folder, lock the data, expand it, ask for the car file,
 * write the journal, then write the data. A run stopped at one step must therefore leave exactly
 * what the earlier steps did. Later tests make chosen writes fail, kill the process, or run two
 * installs at once.
 */
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_folder_dialog.h"
#include "installer/expand_file.h"
#include "installer/restore.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "platform/replace_file.h"
#include "platform/update_lock.h"
#include "tests/unit/installer_fixture.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

using lexinor::ScriptedFileDialogs;
using lexinor::ScriptedMessages;

using common::kPathSeparator;
using common::ReplaceStep;

namespace carsetta {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

// The name and the bracketed code come from the installed record, so this text only fits the
// fixture's sample. An install of another record has to be checked by its return value or by the
// bytes.
const char* const kSuccess = "Car: Sample Car (SAMPLE)\r\nMod has been installed successfully.";

// Zero is the one value without a prefix, and letters are lower case: 10 gives "0xa". The failure
// messages below contain these texts, such as "0", "0x3" and "0x4".
TEST(FormatCode, HexWithPrefixButZero) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {1, "0x1"}, {3, "0x3"}, {6, "0x6"}, {10, "0xa"}, {255, "0xff"}, {4096, "0x1000"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatCode(value), text);
    }
}

// A game folder whose data file holds two installed cars; slot 1 is the sample's.
struct InstallerFixture {
    // The members initialize in the order they are declared: game needs dir, data needs game, and
    // image needs other and installed. Moving one above what it uses would read an unconstructed
    // member. With dir first, the folder also outlives everything built on it.
    TempDir dir;
    std::string game = test::MakeGameFolder(dir);
    std::string data = test::DataFile(game);
    CarRecord other = test::MakeRecord("OTHER", "other_id", "other_body", "Other Car", 9);
    // Shares both identity texts, "sample_id" and "sample_body", with the sample, and differs in
    // code, name and seed. The matching texts let the sample replace it, and the other differences
    // make the replacement visible in the bytes.
    CarRecord installed = test::MakeRecord("OLD", "sample_id", "sample_body", "Old Sample", 7);
    CarRecord sample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);
    // The position in the list is the slot: other is slot 0 and installed is slot 1.
    Bytes image = test::MakeDataImage({other, installed});
    std::string carFile = dir.File("sample.u1car");
    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;

    // Only the car file is written here. A test has to call WriteCompressedData or
    // WriteExpandedData first, unless it wants the data file to be missing.
    InstallerFixture() { test::WriteBytes(carFile, PackCarConfig(sample, 1)); }

    void WriteCompressedData() { test::WriteBytes(data, Compressed()); }
    // The data image compressed once for all tests: the compressor is slow in sanitized builds.
    [[nodiscard]] const Bytes& Compressed() const {
        // Filled from the image of whichever fixture asks first and then shared by the others.
        // That holds because every fixture builds the same image; a test that changed image before
        // calling this would get, or leave behind, an archive that does not match.
        static const Bytes archive = CompressJdlz(image);
        return archive;
    }
    void WriteExpandedData() { test::WriteBytes(data, image); }
    // True when the installer reports the record as written.
    bool Run(const std::string& folder, const std::string& car) {
        // Both answers are queued before the run starts, although a run may end before it asks for
        // the car file. An empty text stands for a cancelled dialog.
        folders.QueueFolder(folder);
        dialogs.QueueAnswer(car);
        return InstallOneCar(folders, dialogs, messages);
    }
    [[nodiscard]] Bytes WithSampleInSlot1() const {
        // Changes a copy, so image stays the expected state for failed installs. Comparing the
        // whole file with this result also shows that no byte outside slot 1 changed.
        Bytes b = image;
        std::copy(sample.bytes.begin(), sample.bytes.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(CarSlotOffset(1)));
        return b;
    }
    // The one message shown, or how many there were.
    [[nodiscard]] std::string Shown() const {
        // With no message or several, the count is returned, so a comparison with an expected text
        // fails and says "0 messages" or "2 messages". Messages add up over runs: a test that runs
        // twice has to reset messages before it calls this.
        const auto& shown = messages.Shown();
        if (shown.size() == 1) {
            return shown.front();
        }
        return std::to_string(shown.size()) + " messages";
    }
};

TEST(RunInstaller, ExpandsAndInstallsThenReportsTheCar) {
    InstallerFixture f;
    f.WriteCompressedData();
    EXPECT_TRUE(f.Run(f.game, f.carFile));
    ASSERT_EQ(f.folders.Prompts(),
              std::vector<std::string>{"Select location of Tarvo: Underground"});
    EXPECT_EQ(f.Shown(), kSuccess);
    EXPECT_EQ(test::ReadBytes(f.data), f.WithSampleInSlot1());
    // The same file again: the identity texts still match.
    f.messages = {};
    // This time the data is already expanded and slot 1 holds the sample itself, so the run takes
    // a different path to the same bytes.
    EXPECT_TRUE(f.Run(f.game, f.carFile));
    EXPECT_EQ(f.Shown(), kSuccess);
    EXPECT_EQ(test::ReadBytes(f.data), f.WithSampleInSlot1());
}

// The fixture's folder has no separator at its end, so this adds exactly one.
TEST(RunInstaller, AFolderEndingWithASeparatorStillWorks) {
    InstallerFixture f;
    f.WriteExpandedData();
    EXPECT_TRUE(f.Run(f.game + kPathSeparator, f.carFile));
    EXPECT_EQ(f.Shown(), kSuccess);
    EXPECT_EQ(test::ReadBytes(f.data), f.WithSampleInSlot1());
}

TEST(RunInstaller, CancelledFolderDialogEndsSilently) {
    InstallerFixture f;
    f.WriteCompressedData();
    f.folders.QueueFolder("");
    // Called directly instead of through Run, because no car file should be asked for and so none
    // is queued.
    EXPECT_FALSE(InstallOneCar(f.folders, f.dialogs, f.messages));
    EXPECT_TRUE(f.messages.Shown().empty());
    EXPECT_TRUE(f.dialogs.Calls().empty());
    // Still compressed: nothing is expanded before a folder has been chosen.
    EXPECT_EQ(test::ReadBytes(f.data), f.Compressed());
}

// The expansion comes before the question for the car file, so cancelling there leaves the data
// expanded but with no record changed.
TEST(RunInstaller, CancelledFileDialogKeepsTheExpansion) {
    InstallerFixture f;
    f.WriteCompressedData();
    EXPECT_FALSE(f.Run(f.game, ""));
    EXPECT_TRUE(f.messages.Shown().empty());
    EXPECT_EQ(f.dialogs.Calls().size(), 1u);
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

TEST(RunInstaller, MissingDataFile) {
    InstallerFixture f;
    EXPECT_FALSE(f.Run(f.game, f.carFile));
    // DataPathOf takes the folder with its separator. The two checks together show that the
    // installer's path and the fixture's are the same text, not just the same file.
    EXPECT_EQ(f.Shown(), "ERROR: Failed to open file: " + DataPathOf(f.game + kPathSeparator));
    EXPECT_EQ(f.Shown(), "ERROR: Failed to open file: " + f.data);
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

TEST(RunInstaller, ReadOnlyDataFile) {
    InstallerFixture f;
    f.WriteCompressedData();
    test::SetReadOnly(f.data, true);
    if (!test::ReadOnlyStopsWrites(f.data)) {
        // The attribute is taken off before the skip too, so that the temporary folder is not left
        // with a read-only file in it.
        test::SetReadOnly(f.data, false);
        GTEST_SKIP() << "read-only files are writable here";
    }
    const std::string expected = "ERROR: Failed to open file: " + f.data;
    // Where the body runs in a child process, the messages and dialog calls recorded there do not
    // reach this process's fixture. They must be checked inside the body and come back as its one
    // bool; only the file on disk can be checked afterwards.
    EXPECT_TRUE(test::RunWithFailingWrites([&] {
        (void)f.Run(f.game, f.carFile);
        return f.Shown() == expected && f.dialogs.Calls().empty();
    }));
    test::SetReadOnly(f.data, false);
    EXPECT_EQ(test::ReadBytes(f.data), f.Compressed());
}

TEST(RunInstaller, RejectedCarFileShowsItsMessageOnly) {
    InstallerFixture f;
    f.WriteCompressedData();
    const auto bad = f.dir.File("bad.u1car");
    test::WriteBytes(bad, {'C', 'F', 'G', '2'});
    EXPECT_FALSE(f.Run(f.game, bad));
    EXPECT_EQ(f.Shown(), "ERROR: Corrupted file: " + bad);
    // The car file is read after the expansion, so a rejected one still leaves the data expanded.
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

// The code in the message is the result of the expansion, not the reason for the failure: "0" when
// this run expanded the data, "0x3" when it found it expanded already. The same refusal in slot 1
// therefore gives two different codes.
TEST(RunInstaller, FailedInstallShowsTheExpansionResult) {
    const CarRecord stranger = test::MakeRecord("NEW", "new_id", "sample_body", "New Car", 5);
    struct Case {
        const char* reason;
        bool compressed;
        uint32_t slot;
        const char* code;
    };
    const Case cases[] = {
        {"another car, expanded in this run", true, 1, "0"},
        {"another car, expanded by an earlier run", false, 1, "0x3"},
        {"slot beyond the data", false, 7, "0x3"},
        {"slot whose offset does not fit", false, 0xFFFFFFFF, "0x3"},
    };
    for (const auto& c : cases) {
        InstallerFixture f;
        c.compressed ? f.WriteCompressedData() : f.WriteExpandedData();
        // In slot 1 the stranger matches "sample_body" but has "new_id" instead of "sample_id", so
        // one differing identity text is enough to refuse it. The other slots use the matching
        // sample, so only the slot can be the cause there.
        test::WriteBytes(f.carFile, PackCarConfig(c.slot == 1 ? stranger : f.sample, c.slot));
        EXPECT_FALSE(f.Run(f.game, f.carFile)) << c.reason;
        EXPECT_EQ(f.Shown(), std::string("ERROR: Mod installation failed, error code: ") + c.code)
            << c.reason;
        // The compressed case also ends as the plain image, since a failed install does not undo
        // the expansion.
        EXPECT_EQ(test::ReadBytes(f.data), f.image) << c.reason;
    }
}

TEST(RunInstaller, UnexpandableDataIsReadAsItIs) {
    // A version 3 archive stays as it is (result 4); its slot then holds no matching record.
    InstallerFixture f;
    // A copy, because Compressed returns the archive that all tests share.
    Bytes archive = f.Compressed();
    archive[4] = 3;
    test::WriteBytes(f.data, archive);
    EXPECT_FALSE(f.Run(f.game, f.carFile));
    EXPECT_EQ(f.Shown(), "ERROR: Mod installation failed, error code: 0x4");
    EXPECT_EQ(test::ReadBytes(f.data), archive);
}

// A write that stops inside the slot (a file size limit there) leaves the old record whole.
TEST(RunInstaller, ARecordWriteFailingPartWayLeavesTheOldRecordWhole) {
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit on this system";
    }
    InstallerFixture f;
    f.WriteExpandedData();
    const std::string expected = "ERROR: Failed to write file: " + f.data;
    // The limit falls halfway through the record in slot 1. The journal must still fit below it,
    // since the expected message names the data file and the journal is written first.
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return !f.Run(f.game, f.carFile) && f.Shown() == expected; },
        CarSlotOffset(1) + CarRecordSize / 2));
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    // Beside it only the undo journal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.game + "/GLOBAL"), {}), 2);
}

TEST(RunInstaller, AFailingStepOfTheRecordWriteIsNoSuccess) {
    for (const auto step : {ReplaceStep::CreateTemp, ReplaceStep::Write, ReplaceStep::Flush,
                            ReplaceStep::Close, ReplaceStep::Replace}) {
        InstallerFixture f;
        f.WriteExpandedData();
        // Fixture and seam are new for each step, so every round starts without a journal and the
        // count of replaces to let through starts again.
        test::ReplaceSeamGuard seam;
        // The 1 lets the journal's replace pass, so the failure hits the data file, as the
        // expected message confirms.
        seam.FailAt(step, 28, 1);  // the undo journal is written first
        EXPECT_FALSE(f.Run(f.game, f.carFile));
        EXPECT_EQ(f.Shown(), "ERROR: Failed to write file: " + f.data);
        EXPECT_EQ(test::ReadBytes(f.data), f.image);
    }
}

// Follows slot 1 through three installs. After the first, stock and previous are both the old
// record. The same file again leaves the journal untouched, byte for byte. After the tuned record,
// stock is still the old one, previous is the sample and installed is the tuned one, so stock is
// set once while the other two move on.
TEST(InstallJournal, KeepsTheStockRecordAndTheOneBeforeTheLatestInstall) {
    InstallerFixture f;
    f.WriteCompressedData();
    const std::string journalPath = UndoJournalPath(f.data);
    ASSERT_TRUE(f.Run(f.game, f.carFile));
    UndoJournal journal;
    ASSERT_EQ(LoadUndoJournal(journalPath, journal), JournalLoad::Loaded);
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.entries[0].slot, 1u);
    EXPECT_EQ(journal.entries[0].stock.bytes, f.installed.bytes);
    EXPECT_EQ(journal.entries[0].previous.bytes, f.installed.bytes);
    EXPECT_EQ(journal.entries[0].installed.bytes, f.sample.bytes);

    // The same file again changes nothing, the journal included.
    const Bytes afterFirst = test::ReadBytes(journalPath);
    ASSERT_TRUE(f.Run(f.game, f.carFile));
    EXPECT_EQ(test::ReadBytes(journalPath), afterFirst);

    // Keeps the identity texts, so it is accepted as the same car although its code, name and
    // other bytes differ.
    const CarRecord tuned = test::MakeRecord("TUNED", "sample_id", "sample_body", "Tuned", 4);
    test::WriteBytes(f.carFile, PackCarConfig(tuned, 1));
    ASSERT_TRUE(f.Run(f.game, f.carFile));
    // Loads into the object used before; the size of 1 also shows that the earlier entry was not
    // kept beside the new one.
    ASSERT_EQ(LoadUndoJournal(journalPath, journal), JournalLoad::Loaded);
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.entries[0].stock.bytes, f.installed.bytes);
    EXPECT_EQ(journal.entries[0].previous.bytes, f.sample.bytes);
    EXPECT_EQ(journal.entries[0].installed.bytes, tuned.bytes);
}

TEST(InstallJournal, AJournalThatCannotBeWrittenStopsTheInstall) {
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit on this system";
    }
    InstallerFixture f;
    f.WriteExpandedData();
    const std::string journalPath = UndoJournalPath(f.data);
    const std::string expected = "ERROR: Failed to write file: " + journalPath;
    // Room for no journal; the data file is not written at all.
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return !f.Run(f.game, f.carFile) && f.Shown() == expected; }, 4096));
    // The journal comes first, so when it cannot be stored the data has not been touched, and no
    // piece of a journal is left either.
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    EXPECT_FALSE(test::Exists(journalPath));
}

TEST(InstallJournal, AJournalWithNoRoomForAnotherSlotStopsTheInstall) {
    InstallerFixture f;
    f.WriteExpandedData();
    const std::string journalPath = UndoJournalPath(f.data);
    UndoJournal journal;
    // Starting at 10 keeps slot 1 out of the full journal, so the install needs an entry that has
    // no room.
    for (uint32_t slot = 10; slot < 10 + kMaxJournalSlots; ++slot) {
        ASSERT_EQ(NoteInstall(journal, slot, f.other, f.installed), JournalNote::Noted);
    }
    const Bytes full = EncodeUndoJournal(journal);
    test::WriteBytes(journalPath, full);
    // Stands in for the file dialog: it fills in the record and returns the offset of the slot to
    // write.
    const CarReader readCar = [&](CarRecord& out) {
        out = f.sample;
        return CarSlotOffset(1);
    };
    InstallReport report;
    EXPECT_FALSE(InstallIntoFolder(f.game + kPathSeparator, readCar, f.messages, &report));
    // The message is the same as for an ordinary write failure; only this flag in the report tells
    // the two apart.
    EXPECT_TRUE(report.journalFull);
    EXPECT_EQ(f.Shown(), "ERROR: Failed to write file: " + journalPath);
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    EXPECT_EQ(test::ReadBytes(journalPath), full);
}

TEST(InstallJournal, AJournalThatCannotBeReadOrIsDamagedStopsTheInstall) {
    struct Case {
        const char* reason;
        bool folder;  // a folder where the journal belongs
        const char* message;
    };
    const Case cases[] = {
        {"a folder in its place", true, "ERROR: Failed to open file: "},
        {"one byte changed", false, "ERROR: Corrupted file: "},
    };
    for (const auto& c : cases) {
        InstallerFixture f;
        f.WriteExpandedData();
        const std::string journalPath = UndoJournalPath(f.data);
        Bytes damaged;
        if (c.folder) {
            std::filesystem::create_directory(journalPath);
        } else {
            UndoJournal journal;
            (void)NoteInstall(journal, 1, f.other, f.installed);
            damaged = EncodeUndoJournal(journal);
            // Flips a single bit, so the byte differs from before whatever its value was.
            damaged[200] ^= 0x10;
            test::WriteBytes(journalPath, damaged);
        }
        EXPECT_FALSE(f.Run(f.game, f.carFile)) << c.reason;
        EXPECT_EQ(f.Shown(), c.message + journalPath) << c.reason;
        EXPECT_EQ(test::ReadBytes(f.data), f.image) << c.reason;
        if (!c.folder) {
            // The damaged journal must stay as it was found. Starting a new one over it would lose
            // the stock records it may still hold.
            EXPECT_EQ(test::ReadBytes(journalPath), damaged) << c.reason;
        }
    }
}

#ifndef _WIN32
TEST(RunInstaller, AKillAtAnyMomentLeavesTheOldOrTheNewDataWhole) {
    InstallerFixture f;
    f.WriteExpandedData();
    const auto start = std::chrono::steady_clock::now();
    // This first run is both the timing sample and the source of a journal that the rounds below
    // find already in place, since they rewrite only the data file.
    ASSERT_TRUE(f.Run(f.game, f.carFile));
    const auto installTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const Bytes installed = f.WithSampleInSlot1();
    int oldSeen = 0;
    int newSeen = 0;
    for (uint32_t round = 0; test::MoreKillRounds(round, 24, oldSeen, newSeen); ++round) {
        f.WriteExpandedData();
        // The window grows with the measured time, to reach moments before, during and after the
        // write: a run of 2000 microseconds passes 8100 to KillWindow.
        test::KillAtRandomMoment(
            round, test::KillWindow(installTime * 4 + std::chrono::microseconds(100), round, 24),
            f.image.size(), [&] { static_cast<void>(f.Run(f.game, f.carFile)); });
        const Bytes now = test::ReadBytes(f.data);
        if (now == f.image) {
            ++oldSeen;
        } else {
            ++newSeen;
            // Whatever is not the old image has to be the complete new one, so a mixture of both
            // or a shortened file fails here.
            EXPECT_EQ(now, installed) << "round " << round;
        }
    }
    // Both outcomes must have occurred; otherwise the kills all fell on one side of the
    // replacement and the test showed nothing about the other.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}
#endif

// Every replace waits a little before it starts: two runs that do not wait for each other
// would both read the data before either wrote it.
int DelayEachReplace(ReplaceStep step) {
    // Sleeps once per replace, at its first step, and returns 0 for every step so that none of
    // them fails.
    if (step == ReplaceStep::CreateTemp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return 0;
}

TEST(InstallTogether, TwoInstallsIntoDifferentSlotsBothLandWithTheirStockRecords) {
    for (const bool compressed : {false, true}) {
        InstallerFixture f;
        compressed ? f.WriteCompressedData() : f.WriteExpandedData();
        const CarRecord otherMod = test::MakeRecord("OMOD", "other_id", "other_body", "Mod", 11);
        test::ReplaceSeamGuard seam;
        common::ReplaceSeamForTesting().failStep = &DelayEachReplace;
        // Each thread gets its own messages, because the fixture's would be shared between them.
        // The reader refers to the arguments of this call, which last until InstallIntoFolder has
        // returned.
        const auto install = [&](const CarRecord& record, uint32_t slot) {
            ScriptedMessages messages;
            const CarReader readCar = [&](CarRecord& out) {
                out = record;
                return CarSlotOffset(slot);
            };
            EXPECT_TRUE(InstallIntoFolder(f.game + kPathSeparator, readCar, messages));
        };
        std::thread first(install, f.sample, 1);
        std::thread second(install, otherMod, 0);
        first.join();
        second.join();
        // The order of the two runs is open, but the result is not: if one had read the data
        // before the other wrote it, its write would put the other's old record back.
        EXPECT_EQ(test::ReadBytes(f.data), test::MakeDataImage({otherMod, f.sample}))
            << compressed;
        UndoJournal journal;
        ASSERT_EQ(LoadUndoJournal(UndoJournalPath(f.data), journal), JournalLoad::Loaded);
        ASSERT_EQ(journal.entries.size(), 2u) << compressed;
        // Each slot keeps its own original record, whichever install came first.
        EXPECT_EQ(journal.Find(0)->stock.bytes, f.other.bytes);
        EXPECT_EQ(journal.Find(1)->stock.bytes, f.installed.bytes);
    }
}

TEST(InstallTogether, ARunThatFindsTheDataHeldWaitsThenStopsChangingNothing) {
    InstallerFixture f;
    f.WriteCompressedData();
    // Stays in scope to the end of the test, so the install and the restore below both meet the
    // lock.
    const common::UpdateLock held = common::LockForUpdate(f.data);
    ASSERT_TRUE(held.ok());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.Run(f.game, f.carFile));
    EXPECT_GE(std::chrono::steady_clock::now() - start, common::kUpdateLockWait);
    EXPECT_EQ(f.Shown(), "ERROR: File is in use: " + f.data +
                             "\r\nAnother installation or restore is changing it. Try again "
                             "when it has ended.");
    EXPECT_TRUE(f.dialogs.Calls().empty());
    // Still compressed, so the lock is needed for the expansion too, not only for the record.
    EXPECT_EQ(test::ReadBytes(f.data), f.Compressed());
    RestoreRequest request;
    request.dataPath = f.data;
    // No install has succeeded here, so there is no journal to restore from. InUse shows that the
    // lock is tried before the journal matters.
    EXPECT_EQ(RestoreFromJournal(request).status, RestoreStatus::InUse);
}

// Only the second whole write of a run fails: the journal's goes through, the data's does not,
// and the journal's put back goes through again.
int replacesBegun = 0;
// The counter goes up at CreateTemp, so it already names the current replace when Write comes: 1
// for the journal, 2 for the data, which fails, and 3 for putting the journal back. It is global
// and has to be set to 0 before each use.
int FailTheSecondWrite(ReplaceStep step) {
    if (step == ReplaceStep::CreateTemp) {
        ++replacesBegun;
    }
    return step == ReplaceStep::Write && replacesBegun == 2 ? 28 : 0;
}

TEST(InstallJournal, AFailedDataWriteLeavesTheJournalAsItWas) {
    InstallerFixture f;
    f.WriteExpandedData();
    const std::string journalPath = UndoJournalPath(f.data);
    const CarRecord v2 = test::MakeRecord("V2", "sample_id", "sample_body", "Second", 4);
    const CarRecord v3 = test::MakeRecord("V3", "sample_id", "sample_body", "Third", 5);
    ASSERT_TRUE(f.Run(f.game, f.carFile));  // the sample is v1
    test::WriteBytes(f.carFile, PackCarConfig(v2, 1));
    ASSERT_TRUE(f.Run(f.game, f.carFile));
    // At this point previous is v1 and installed is v2. If the failed third install left its own
    // entry behind, previous would be v2, which the data already holds, and the way back to v1
    // would be lost.
    const Bytes journalAfterV2 = test::ReadBytes(journalPath);
    const Bytes dataAfterV2 = test::ReadBytes(f.data);

    test::WriteBytes(f.carFile, PackCarConfig(v3, 1));
    {
        test::ReplaceSeamGuard seam;
        replacesBegun = 0;
        common::ReplaceSeamForTesting().failStep = &FailTheSecondWrite;
        // The two successful runs left their messages, and Shown would otherwise return a count.
        f.messages = {};
        EXPECT_FALSE(f.Run(f.game, f.carFile));
        EXPECT_EQ(f.Shown(), "ERROR: Failed to write file: " + f.data);
    }
    EXPECT_EQ(test::ReadBytes(journalPath), journalAfterV2);
    EXPECT_EQ(test::ReadBytes(f.data), dataAfterV2);
    // The undo still leads back through v2 to v1.
    RestoreRequest request;
    request.dataPath = f.data;
    ASSERT_EQ(RestoreFromJournal(request).status, RestoreStatus::Done);
    EXPECT_EQ(test::ReadBytes(f.data), f.WithSampleInSlot1());

    // A first install whose data write fails leaves no journal at all.
    InstallerFixture g;
    g.WriteExpandedData();
    test::ReplaceSeamGuard seam;
    // Here there was no earlier journal to put back, so the one just written has to be removed
    // again.
    seam.FailAt(ReplaceStep::Write, 28, 1);
    EXPECT_FALSE(g.Run(g.game, g.carFile));
    EXPECT_FALSE(test::Exists(UndoJournalPath(g.data)));
}

TEST(InstallJournal, ALinkAtTheJournalsNameIsNeverWrittenThrough) {
    InstallerFixture f;
    f.WriteExpandedData();
    const std::string journalPath = UndoJournalPath(f.data);
    const std::string elsewhere = f.dir.File("elsewhere");
    std::error_code ec;
    // The link's target does not exist. A write that followed the link would create it, which the
    // check on elsewhere would notice.
    std::filesystem::create_symlink(elsewhere, journalPath, ec);
    if (ec) {
        GTEST_SKIP() << "no symlinks here: " << ec.message();
    }
    EXPECT_FALSE(f.Run(f.game, f.carFile));
    EXPECT_EQ(f.Shown(), "ERROR: Failed to open file: " + journalPath);
    EXPECT_FALSE(test::Exists(elsewhere));
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    // The link itself must also remain: a replace that put a regular file at its name would leave
    // elsewhere missing and pass the check above.
    EXPECT_TRUE(std::filesystem::is_symlink(journalPath));
}

}  // namespace
}  // namespace carsetta
