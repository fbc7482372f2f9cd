// The installer's file handling with the real file functions and a data file that another
// handle holds without write sharing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_folder_dialog.h"
#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/installer.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/large_file.h"
#include "tests/unit/test_files.h"
#include "tools/jdlz/car_config_pack.h"

using lexinor::ScriptedFileDialogs;
using lexinor::ScriptedMessages;

using common::CanOpenForWriting;

namespace carsetta {
namespace {

// Expands to "ABABABAB".
const std::vector<uint8_t> kArchive = {0x4A, 0x44, 0x4C, 0x5A, 0x02, 0x10, 0x00, 0x00,
                                       0x08, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,
                                       0x04, 0x01, 0x41, 0x42, 0x01, 0x03};

// Holds a file open for reading while sharing only reads. As long as the object lives, other
// handles can still read the file, but opening it for writing, deleting it or renaming over it
// fails with a sharing violation. The tests put it in an inner block so that the handle closes
// before they go on.
class Lock {
public:
    // OPEN_EXISTING never creates the file, so a wrong path leaves INVALID_HANDLE_VALUE instead of
    // a lock on a new empty file. Nothing is thrown; callers check Held() first, since without the
    // lock the expected failures would not come from sharing.
    explicit Lock(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Lock() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    // A copy would close the same handle a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    [[nodiscard]] bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(InstallerFiles, ExpandsInPlaceWithTheRealFileFunctions) {
    test::TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, kArchive);
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(test::ReadBytes(path), test::Bytes("ABABABAB"));
    // The file now starts with "ABAB" instead of the JDLZ magic, so a second run reports that
    // there is nothing to expand.
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::NotJdlz);
}

TEST(InstallerFiles, ExpandsAFileWhosePathIsAsLongAsTheSystemTakes) {
    // MAX_PATH - 1 characters: whatever the expansion writes beside the file must fit as well.
    test::TempDir dir;
    const std::string name = "\\GlobalB.lzc";
    // With MAX_PATH at 260 and 12 characters in name, the folder must be exactly 247 characters
    // long.
    const std::size_t folderLength = MAX_PATH - 1 - name.size();
    std::filesystem::path folder = dir.Path();
    while (folder.string().size() < folderLength) {
        const std::size_t left = folderLength - folder.string().size();
        // Appending n characters also adds a separator, so the last step uses left - 1 to land
        // exactly on folderLength. From a 40-character folder, left is 207 and 100 are added,
        // giving 141; then left is 106 and 105 are added, giving 247. Stepping by 100 only above
        // 150 leaves at least 50 for the last name and keeps each name below the usual
        // 255-character limit.
        folder /= std::string(left > 150 ? 100 : left - 1, 'd');
    }
    std::filesystem::create_directories(folder);
    const std::string path = folder.string() + name;
    ASSERT_EQ(path.size(), std::size_t{MAX_PATH - 1});
    test::WriteBytes(path, kArchive);
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(test::ReadBytes(path), test::Bytes("ABABABAB"));
    // One entry means that no temporary file stayed beside the data.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(InstallerFiles, ALockedFileCannotBeWrittenAndStaysAsItWas) {
    test::TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, kArchive);
    {
        Lock lock(path);
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(CanOpenForWriting(path));
        EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::CreateFailed);
    }
    // The same call succeeds once the handle is closed, so the lock alone caused the refusal.
    EXPECT_TRUE(CanOpenForWriting(path));
    EXPECT_EQ(test::ReadBytes(path), kArchive);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(InstallerFiles, AnExpansionTooLargeToAllocateIsRefusedAndTheFileKept) {
    // Bodies that could produce what they claim: 4 GiB is beyond any expansion, 2 GiB - 1 is
    // within the format but more than a 32-bit process can hold.
    struct Case {
        uint32_t claimed;
        // The value expected in the flag: true only where the claimed size is acceptable but the
        // memory cannot be had.
        bool noRoom;
    };
    for (const Case c : {Case{0xFFFFFFF0u, false}, Case{0x7FFFFFFFu, true}}) {
        SCOPED_TRACE(c.claimed);
        std::vector<uint8_t> archive(16 + 2200000, 0);
        const uint8_t head[] = {'J', 'D', 'L', 'Z', 2, 16};
        for (std::size_t i = 0; i < sizeof head; ++i) {
            archive[i] = head[i];
        }
        const uint32_t compressed = static_cast<uint32_t>(archive.size());
        // Both sizes are stored low byte first: the claimed output at offset 8, the whole file
        // including its 16-byte header at 12. The file's 2200016 bytes are 0x2191D0, stored as D0
        // 91 21 00.
        for (int i = 0; i < 4; ++i) {
            archive[static_cast<std::size_t>(8 + i)] = static_cast<uint8_t>(c.claimed >> (8 * i));
            archive[static_cast<std::size_t>(12 + i)] =
                static_cast<uint8_t>(compressed >> (8 * i));
        }
        test::TempDir dir;
        const auto path = dir.File("GlobalB.lzc");
        test::WriteBytes(path, archive);
        // Starts as the opposite of the expected value, so the check below passes only if the call
        // sets the flag, to false as well as to true.
        bool noRoom = !c.noRoom;
        EXPECT_EQ(ExpandArchiveFile(path, &noRoom), ExpandFileResult::ExpandFailed);
        EXPECT_EQ(noRoom, c.noRoom);
        EXPECT_EQ(test::ReadBytes(path), archive);
    }
}

// Files of 2 GiB - 1 bytes, which a 32-bit process cannot hold: each step fails with its own
// result or message, and the file stays as it was.
TEST(InstallerFiles, FilesTooLargeToHoldFailWithTheirStepsMessages) {
    test::TempDir dir;
    const uint64_t size = (uint64_t{1} << 31) - 1;
    const auto data = dir.File("GlobalB.lzc");
    test::WriteSparseFile(data, kArchive, size);
    bool noRoom = false;
    EXPECT_EQ(ExpandArchiveFile(data, &noRoom), ExpandFileResult::ExpandFailed);
    EXPECT_TRUE(noRoom);
    // Only the size is compared, because reading the contents back would need the same memory that
    // the expansion could not get.
    EXPECT_EQ(std::filesystem::file_size(data), size);

    const auto car = dir.File("big.u1car");
    std::vector<uint8_t> head = {'C', 'F', 'G', '1'};
    // The four magic bytes are followed by 36 zeros.
    head.resize(40);
    test::WriteSparseFile(car, head, size);
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    CarRecord record;
    dialogs.QueueAnswer(car);
    // A return of 0 means that no car was read; the path in the message comes from the queued
    // answer.
    EXPECT_EQ(ReadCarConfig(dialogs, messages, record), 0u);
    EXPECT_EQ(messages.Shown(), std::vector<std::string>{"ERROR: Can't process file: " + car +
                                                         "\r\nProbably corrupted."});
}

TEST(InstallerFiles, ALockedDataFileStopsTheInstallerWithItsPath) {
    test::TempDir dir;
    const auto game = dir.Path() / "game";
    std::filesystem::create_directories(game / "GLOBAL");
    const std::string data = (game / "GLOBAL" / "GlobalB.lzc").string();
    test::WriteBytes(data, kArchive);
    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    folders.QueueFolder(game.string());
    {
        Lock lock(data);
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(InstallOneCar(folders, dialogs, messages));
    }
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0],
              "ERROR: Failed to open file: " + game.string() + "\\GLOBAL\\GlobalB.lzc");
    // No file dialog was opened: the data file is tried before the user is asked for a car.
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_EQ(test::ReadBytes(data), kArchive);
}

// The undo journal has to be stored before the data changes for good; otherwise a failed journal
// write would leave an installed car without its stock record.
TEST(InstallerFiles, AJournalThatCannotBeReplacedStopsTheInstallWithNothingChanged) {
    test::TempDir dir;
    const std::string game = test::MakeGameFolder(dir);
    const std::string data = test::DataFile(game);
    const std::string journalPath = UndoJournalPath(data);
    const CarRecord stock = test::MakeRecord("OLD", "sample_id", "sample_body", "Old", 7);
    const CarRecord sample = test::MakeRecord("NEW", "sample_id", "sample_body", "New", 3);
    const std::vector<uint8_t> image = test::MakeDataImage({stock});
    test::WriteBytes(data, image);
    // The existing journal has an entry for slot 4 while the car goes into slot 0, so the install
    // has to add an entry and rewrite the file.
    UndoJournal journal;
    (void)NoteInstall(journal, 4, stock, sample);
    const std::vector<uint8_t> journalBytes = EncodeUndoJournal(journal);
    test::WriteBytes(journalPath, journalBytes);
    const std::string carFile = dir.File("new.u1car");
    test::WriteBytes(carFile, PackCarConfig(sample, 0));

    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    folders.QueueFolder(game);
    dialogs.QueueAnswer(carFile);
    {
        // Readable, but not to be replaced while this handle is open.
        Lock lock(journalPath);
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(InstallOneCar(folders, dialogs, messages));
    }
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0], "ERROR: Failed to write file: " + journalPath);
    // Both files are compared byte for byte with what was written before the attempt, so a partial
    // write to either would show.
    EXPECT_EQ(test::ReadBytes(data), image);
    EXPECT_EQ(test::ReadBytes(journalPath), journalBytes);
}

}  // namespace
}  // namespace carsetta
