// Carsetta.exe's command line and exit codes, and its undo of installations, on real files
// with the dialogs and message boxes scripted.
#include "installer/win32/carsetta_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_folder_dialog.h"
#include "installer/car_config.h"
#include "installer/undo_journal.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/test_files.h"
#include "tools/jdlz/car_config_pack.h"

using lexinor::ScriptedFileDialogs;
using lexinor::ScriptedMessages;

namespace carsetta {
namespace {

using Bytes = std::vector<uint8_t>;

// The command line holds one option at most. When it is refused, the unknown field carries the
// argument to blame: the first if it is not an option, otherwise the one that follows it.
TEST(CarsettaCommandLine, OneOptionInAnyCaseOrNothing) {
    struct Case {
        const char* line;
        CarsettaTask task;
        const char* unknown;
    };
    // Quotes are taken off before comparing, and a quoted path keeps its space: "C:\My Games" is
    // named whole. A quoted empty argument still counts as an argument, so it is Unknown and does
    // not start an installation.
    const Case cases[] = {
        {"", CarsettaTask::Install, ""},
        {" \t ", CarsettaTask::Install, ""},
        {"/restore", CarsettaTask::Restore, ""},
        {"/RESTORE", CarsettaTask::Restore, ""},
        {"  /restore-stock  ", CarsettaTask::RestoreStock, ""},
        {"\"/Restore-Stock\"", CarsettaTask::RestoreStock, ""},
        {"/restore-stocks", CarsettaTask::Unknown, "/restore-stocks"},
        {"restore", CarsettaTask::Unknown, "restore"},
        {"-restore", CarsettaTask::Unknown, "-restore"},
        {"/restore /restore-stock", CarsettaTask::Unknown, "/restore-stock"},
        {"/restore \"C:\\My Games\"", CarsettaTask::Unknown, "C:\\My Games"},
        {"\"\"", CarsettaTask::Unknown, ""},
    };
    for (const Case& c : cases) {
        const CarsettaCommand command = ParseCarsettaCommandLine(c.line);
        EXPECT_EQ(command.task, c.task) << c.line;
        EXPECT_EQ(command.unknown, c.unknown) << c.line;
    }
}

// A game folder with an expanded data file whose slot 1 holds a car that sample may replace.
struct CarsettaFixture {
    // The order of these members matters, because they are initialised in the order declared: game
    // needs dir, data needs game, and image needs other and stock.
    test::TempDir dir;
    std::string game = test::MakeGameFolder(dir);
    std::string data = test::DataFile(game);
    CarRecord other = test::MakeRecord("OTHER", "other_id", "other_body", "Other Car", 9);
    // Shares its ID and body names with sample, which is what lets sample take its slot. The
    // differing name and last argument keep the two records' bytes apart.
    CarRecord stock = test::MakeRecord("STOCK", "sample_id", "sample_body", "Stock Sample", 7);
    CarRecord sample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);
    Bytes image = test::MakeDataImage({other, stock});
    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;

    // Runs after the members are set, so the path and the image are ready. The data is written
    // expanded, and tests can compare the file with image directly.
    CarsettaFixture() { test::WriteBytes(data, image); }

    // Writes a car file of record for slot; returns its path.
    std::string CarFile(const std::string& name, const CarRecord& record, uint32_t slot) {
        const std::string path = dir.File(name);
        test::WriteBytes(path, PackCarConfig(record, slot));
        return path;
    }
    int Run(CarsettaTask task) { return RunCarsetta({task, ""}, folders, dialogs, messages); }
    // The answers are queued before the run because the scripted dialogs have no user to wait for.
    // An empty folder or car file stands for a cancelled dialog.
    int Install(const std::string& folder, const std::string& carFile) {
        folders.QueueFolder(folder);
        dialogs.QueueAnswer(carFile);
        return Run(CarsettaTask::Install);
    }
    // Installs record into slot; the test stops unless that worked.
    void Installed(const CarRecord& record, uint32_t slot) {
        ASSERT_EQ(Install(game, CarFile("car.u1car", record, slot)), kCarsettaDone);
        // Forgets the success message, so that Shown() speaks of the next run alone.
        messages = {};
    }
    int Restore(CarsettaTask task) {
        folders.QueueFolder(game);
        return Run(task);
    }
    // The bytes are taken by value: the caller's image stays as it was, and calls can be nested to
    // fill several slots. The bytes must be long enough to contain the slot.
    [[nodiscard]] Bytes With(Bytes bytes, const CarRecord& record, uint32_t slot) const {
        std::copy(record.bytes.begin(), record.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(CarSlotOffset(slot)));
        return bytes;
    }
    // The one message shown, or how many there were.
    [[nodiscard]] std::string Shown() const {
        // With none or several messages the count is returned as text, such as "2 messages", so a
        // failed comparison tells how many there were.
        const auto& shown = messages.Shown();
        return shown.size() == 1 ? shown.front() : std::to_string(shown.size()) + " messages";
    }
};

TEST(CarsettaExitCode, InstallIsZeroWhenDoneOrCancelledOneWhenItFailed) {
    struct Case {
        const char* reason;
        bool gameThere;  // false: a folder without GLOBAL\GlobalB.lzc
        bool chooseFolder;
        const char* carFile;  // "" cancels the open dialog; "sample", "stranger" or "bad"
        int exitCode;
        std::size_t messages;
    };
    // Cancelling either dialog counts as done and shows nothing, while success and failure show
    // one message each.
    const Case cases[] = {
        {"installed", true, true, "sample", kCarsettaDone, 1},
        {"folder dialog cancelled", true, false, "", kCarsettaDone, 0},
        {"open dialog cancelled", true, true, "", kCarsettaDone, 0},
        {"car file rejected", true, true, "bad", kCarsettaFailed, 1},
        {"another car", true, true, "stranger", kCarsettaFailed, 1},
        {"no data file", false, true, "sample", kCarsettaFailed, 1},
    };
    for (const Case& c : cases) {
        CarsettaFixture f;
        // A well-formed car whose ID and body match neither car in the data, so its file can be
        // read but the installation is refused.
        const CarRecord stranger = test::MakeRecord("NEW", "new_id", "new_body", "New Car", 5);
        std::string carFile;
        // Wrapped in a string to compare characters and not pointers. An empty name matches no
        // branch and leaves carFile empty, which cancels the open dialog.
        if (std::string(c.carFile) == "sample") {
            carFile = f.CarFile("sample.u1car", f.sample, 1);
        } else if (std::string(c.carFile) == "stranger") {
            carFile = f.CarFile("stranger.u1car", stranger, 1);
        } else if (std::string(c.carFile) == "bad") {
            carFile = f.dir.File("bad.u1car");
            // Four bytes cannot hold a car record, so the file itself is rejected.
            test::WriteBytes(carFile, {'C', 'F', 'G', '2'});
        }
        const std::string folder = c.gameThere ? f.game : f.dir.File("empty");
        EXPECT_EQ(f.Install(c.chooseFolder ? folder : "", carFile), c.exitCode) << c.reason;
        EXPECT_EQ(f.messages.Shown().size(), c.messages) << c.reason;
    }
}

TEST(CarsettaExitCode, AnUnknownOptionSaysWhichAndOpensNoDialog) {
    CarsettaFixture f;
    EXPECT_EQ(RunCarsetta(ParseCarsettaCommandLine("/undo"), f.folders, f.dialogs, f.messages),
              kCarsettaFailed);
    ASSERT_EQ(f.messages.Shown().size(), 1u);
    // Searching backwards from position 0 finds the text at the very start or nowhere, so this
    // checks a prefix and leaves the rest of the message open.
    EXPECT_EQ(f.messages.Shown()[0].rfind("ERROR: Unknown option: /undo\r\n", 0), 0u);
    EXPECT_TRUE(f.folders.Prompts().empty());
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

TEST(CarsettaRestore, PutsBackTheCarFromBeforeTheLastInstallThenSaysItIsInPlace) {
    CarsettaFixture f;
    f.Installed(f.sample, 1);
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaDone);
    EXPECT_EQ(f.folders.Prompts().back(), "Select location of Tarvo: Underground");
    EXPECT_EQ(f.Shown(), "Car: Stock Sample (STOCK)\r\nThe previous car has been put back.");
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    // Restoring twice is harmless: the second run also ends with success, but with other words,
    // and the data stays the same.
    f.messages = {};
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaDone);
    EXPECT_EQ(f.Shown(), "Car: Stock Sample (STOCK)\r\nThe previous car is already in place.");
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

TEST(CarsettaRestore, NamesEverySlotTheJournalNames) {
    CarsettaFixture f;
    const CarRecord tuned = test::MakeRecord("TUNED", "other_id", "other_body", "Tuned Car", 4);
    const CarRecord later = test::MakeRecord("LATER", "sample_id", "sample_body", "Later Car", 6);
    // Slot 0 is changed once and slot 1 twice, leaving TUNED and LATER in place. Going back one
    // step gives OTHER and SAMPLE; going back to stock gives OTHER and STOCK.
    f.Installed(tuned, 0);
    f.Installed(f.sample, 1);
    f.Installed(later, 1);
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaDone);
    EXPECT_EQ(f.Shown(),
              "Car: Other Car (OTHER)\r\nCar: Sample Car (SAMPLE)\r\n"
              "The previous cars have been put back.");
    // Slot 0 had one installation, so one step back already equals the image there, and slot 1
    // alone differs.
    EXPECT_EQ(test::ReadBytes(f.data), f.With(f.image, f.sample, 1));
    f.messages = {};
    // The stock car of slot 1 must still be in the journal after a step back has been taken, or
    // this second restore could not reach it.
    EXPECT_EQ(f.Restore(CarsettaTask::RestoreStock), kCarsettaDone);
    EXPECT_EQ(f.Shown(),
              "Car: Other Car (OTHER)\r\nCar: Stock Sample (STOCK)\r\n"
              "The stock cars have been put back.");
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

TEST(CarsettaRestore, CancelEndsQuietly) {
    CarsettaFixture f;
    f.Installed(f.sample, 1);
    // Queued by hand because Restore() would queue the game folder. The cancel must leave the
    // installed sample where it is.
    f.folders.QueueFolder("");
    EXPECT_EQ(f.Run(CarsettaTask::Restore), kCarsettaDone);
    EXPECT_TRUE(f.messages.Shown().empty());
    EXPECT_EQ(test::ReadBytes(f.data), f.With(f.image, f.sample, 1));
}

TEST(CarsettaRestore, RefusalsSayWhyAndChangeNothing) {
    // The three refusals share one fixture and build on each other: no journal yet, then a car
    // changed outside Carsetta, then a damaged journal.
    CarsettaFixture f;
    const std::string journal = UndoJournalPath(f.data);
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaFailed);
    EXPECT_EQ(f.Shown(), "ERROR: No undo journal: " + journal +
                             "\r\nNothing was installed by Carsetta in this game folder.");
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
    // A refused restore must not leave a journal behind, or the next run would take the folder for
    // one with installations.
    EXPECT_FALSE(test::Exists(journal));

    f.Installed(f.sample, 1);
    const CarRecord byHand = test::MakeRecord("HAND", "sample_id", "sample_body", "By Hand", 8);
    // Written straight into slot 1, past the journal. The record has the right ID and body, so it
    // is its bytes that differ from the installed car.
    const Bytes changed = f.With(f.image, byHand, 1);
    test::WriteBytes(f.data, changed);
    // Neither kind of restore may overwrite the changed car, and the message names the car found
    // in the slot, not the one installed.
    for (const CarsettaTask task : {CarsettaTask::Restore, CarsettaTask::RestoreStock}) {
        f.messages = {};
        EXPECT_EQ(f.Restore(task), kCarsettaFailed);
        EXPECT_EQ(f.Shown(),
                  "ERROR: Changed since the installation, so nothing has been restored:\r\n"
                  "Car: By Hand (HAND)\r\n"
                  "Only carsetta-cli restore --force replaces a changed car.");
        EXPECT_EQ(test::ReadBytes(f.data), changed);
    }

    Bytes damaged = test::ReadBytes(journal);
    // One flipped bit in the last byte keeps the length right, so a check of the size would not
    // notice it. The data still holds the changed car, yet the journal's damage is what gets
    // reported.
    damaged.back() ^= 1;
    test::WriteBytes(journal, damaged);
    f.messages = {};
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaFailed);
    EXPECT_EQ(f.Shown(), "ERROR: Corrupted file: " + journal);
    EXPECT_EQ(test::ReadBytes(f.data), changed);
}

// Compressed data: an archive refused on its header is corrupted; one whose expansion, 2 GiB - 1
// bytes, a 32-bit process has no room for cannot be opened, as expanded data too large to hold.
TEST(CarsettaRestore, CompressedDataThatCannotBeExpandedSayWhy) {
    struct Case {
        uint8_t version;
        const char* message;
        const char* after;
    };
    for (const Case c : {Case{3, "ERROR: Can't process file: ", "\r\nProbably corrupted."},
                         Case{2, "ERROR: Failed to open file: ", ""}}) {
        SCOPED_TRACE(c.version);
        CarsettaFixture f;
        // Installing first creates the journal. Without one the restore would have another reason
        // to fail, and the messages below would not be put to the test.
        f.Installed(f.sample, 1);
        // The size comes to 18 + 1048064 + 1 = 1048083 bytes, about 1 MiB, zero except for the
        // fields filled in below. Between the two cases the version byte alone differs.
        Bytes archive(18 + 0x7FFFFFFFu / 2049 + 1, 0);
        const uint8_t head[] = {'J', 'D', 'L', 'Z', c.version, 16};
        std::copy(std::begin(head), std::end(head), archive.begin());
        const uint32_t sizes[] = {0x7FFFFFFFu, static_cast<uint32_t>(archive.size())};
        // Stores both sizes from byte 8 on, lowest byte first: i / 4 picks the size and i % 4 its
        // byte. 0x7FFFFFFF becomes FF FF FF 7F in bytes 8 to 11, and 1048083 becomes 13 FE 0F 00
        // in bytes 12 to 15.
        for (int i = 0; i < 8; ++i) {
            archive[static_cast<std::size_t>(8 + i)] =
                static_cast<uint8_t>(sizes[i / 4] >> (8 * (i % 4)));
        }
        test::WriteBytes(f.data, archive);
        EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaFailed);
        EXPECT_EQ(f.Shown(), c.message + f.data + c.after);
        EXPECT_EQ(test::ReadBytes(f.data), archive);
    }
}

TEST(CarsettaRestore, DataThatCannotBeReplacedIsAWriteFailure) {
    CarsettaFixture f;
    f.Installed(f.sample, 1);
    // Another program reads the data and shares it for reading only: it cannot be renamed over.
    const HANDLE held = CreateFileA(f.data.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the handle nothing would stand in the way of the restore, and the test would prove
    // nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The held file can still be read, so the restore gets as far as replacing it before it fails.
    EXPECT_EQ(f.Restore(CarsettaTask::Restore), kCarsettaFailed);
    EXPECT_EQ(f.Shown(), "ERROR: Failed to write file: " + f.data);
    // Released before the fixture ends, because Windows does not delete a file that is held open
    // without delete sharing, and the temporary folder is removed with its contents.
    CloseHandle(held);
    EXPECT_EQ(test::ReadBytes(f.data), f.With(f.image, f.sample, 1));
}

}  // namespace
}  // namespace carsetta
