// The replace with the real Win32 file functions: attributes, devices and a target that another
// program holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "installer/expand_file.h"
#include "platform/file_functions.h"
#include "platform/file_identity.h"
#include "platform/replace_file.h"
#include "platform/update_lock.h"
#include "tests/unit/test_files.h"

using carsetta::ExpandArchiveFile;
using carsetta::ExpandFileResult;
using common::ReplaceFileContents;
using common::ReplaceStatus;
using common::SystemErrorText;

namespace lexinor {
namespace {

using test::Bytes;
using test::ReadBytes;

TEST(ReplaceFileWin32, KeepsHiddenAndSystemButClearsReadOnly) {
    test::TempDir dir;
    const auto path = dir.File("lang.bin");
    test::WriteBytes(path, Bytes("old"));
    // Set only after the old contents are written, since a read-only file cannot be opened for
    // writing.
    ASSERT_TRUE(SetFileAttributesA(
        path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
    const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
    ASSERT_TRUE(result.ok()) << SystemErrorText(result.systemError);
    EXPECT_TRUE(result.backupMade);
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    EXPECT_EQ(ReadBytes(path + ".bak"), Bytes("old"));
    // For a missing file this returns a value with all bits set, so the read-only check below
    // would fail then too.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(ReplaceFileWin32, RefusesADeviceWithoutOpeningIt) {
    // NUL accepts any write, so a replace that simply opened it would look like a success. The
    // refusal has to come from what kind of thing the name stands for.
    EXPECT_EQ(ReplaceFileContents("NUL", Bytes("x")).status, ReplaceStatus::NotRegularFile);
}

TEST(ReplaceFileWin32, ATargetHeldWithoutDeleteSharingStaysWhole) {
    test::TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, Bytes("old"));
    // Others may read the file while this handle is open, but without FILE_SHARE_DELETE Windows
    // lets nobody rename or delete it. So the old contents can still be copied, and it is the
    // final step that fails.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
    // Closed before the checks, so that the folder can be cleaned up whatever they find.
    CloseHandle(h);
    EXPECT_EQ(result.status, ReplaceStatus::ReplaceFailed);
    EXPECT_NE(result.systemError, 0);
    EXPECT_EQ(ReadBytes(path), Bytes("old"));
    EXPECT_FALSE(test::Exists(path + ".bak"));
    // The target must be the only entry left: neither a temporary file nor a backup may remain
    // after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "GlobalB.lzc");
    }
}

TEST(ReplaceFileWin32, SystemErrorTextIsTheSystemsOwn) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    // ERROR_FILE_NOT_FOUND is 2, so "error 2" would be a text made from the bare number. System
    // messages normally end in a line break, which must be gone here.
    EXPECT_NE(text, "error 2");
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text, SystemErrorText(ERROR_ACCESS_DENIED));
}

// The folder plant_links.sh laid out, as a Windows path; empty when the test runs without it.
std::string PlantedFolder() {
    const char* dir = std::getenv("LEXINOR_PLANTED_DIR");
    // Only an absolute Unix path counts; an unset or empty variable gives the empty result as
    // well.
    if (dir == nullptr || *dir != '/') {
        return {};
    }
    // Wine shows the Unix root as drive Z:, so /tmp/x becomes Z:\tmp\x\. The closing backslash
    // lets the tests append names directly.
    std::string path = std::string("Z:") + dir + "\\";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Expands to "ABABABAB".
const std::vector<uint8_t> kArchive = {0x4A, 0x44, 0x4C, 0x5A, 0x02, 0x10, 0x00, 0x00,
                                       0x08, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,
                                       0x04, 0x01, 0x41, 0x42, 0x01, 0x03};

TEST(ReplaceFileWin32, UnixLinksAndAFifoAtTemporaryNamesAreLeftAlone) {
    const std::string dir = PlantedFolder();
    if (dir.empty()) {
        GTEST_SKIP() << "run through ctest, which plants the links";
    }
    const std::string path = dir + "GlobalB.lzc";
    // Written by the test itself, because expanding replaces the archive with its contents.
    test::WriteBytes(path, kArchive);
    test::ReplaceSeamGuard seam;
    // Tokens from 1 make the temporary names predictable, so they begin at the planted ones such
    // as GlobalB.lzc~00000001, which leads to victim.dat. Names already taken have to be passed
    // over.
    seam.TokensFrom(1);
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(ReadBytes(path), Bytes("ABABABAB"));
    // Writing through the link or the hard link to this file would have changed it.
    EXPECT_EQ(ReadBytes(dir + "victim.dat"), Bytes("keep"));
    EXPECT_FALSE(test::Exists(dir + "nowhere"));
    // A folder stands at this name; it must still be there with nothing put into it.
    EXPECT_TRUE(std::filesystem::is_empty(dir + "GlobalB.lzc~00000005"));
}

TEST(ReplaceFileWin32, AUnixSymlinkIsFollowedAndAFifoRefused) {
    const std::string dir = PlantedFolder();
    if (dir.empty()) {
        GTEST_SKIP() << "run through ctest, which plants the links";
    }
    const auto result =
        ReplaceFileContents(dir + "links\\lang.bin", Bytes("new"), {.keepBackup = true});
    ASSERT_TRUE(result.ok()) << SystemErrorText(result.systemError);
    EXPECT_TRUE(result.backupMade);
    EXPECT_EQ(ReadBytes(dir + "real\\lang.bin"), Bytes("new"));
    EXPECT_EQ(ReadBytes(dir + "real\\lang.bin.bak"), Bytes("old"));
    // The link is still the only entry in its folder, so the backup was made beside the real file,
    // as the checks above show, and no temporary file stayed here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "links"), {}), 1);

    // Opening a FIFO can block until its other end is opened, so it has to be refused for its kind
    // and not after a failed read.
    EXPECT_EQ(ReplaceFileContents(dir + "lang.fifo", Bytes("x")).status,
              ReplaceStatus::NotRegularFile);
}

// Only a name that is not there is missing: a file another program holds unshared is there.
TEST(ReadWholeFileWin32, AFileHeldWithoutSharingIsThereButCannotBeOpened) {
    test::TempDir dir;
    const auto path = dir.File("GlobalB.lzc.undo");
    test::WriteBytes(path, Bytes("journal"));
    // A share mode of 0 makes any other attempt to open the file fail until this handle is closed.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes;
    const auto read = common::ReadWholeFile(path, 1024, bytes);
    CloseHandle(held);
    EXPECT_EQ(read.status, common::ReadStatus::OpenFailed);
    EXPECT_EQ(read.systemError, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(common::ReadWholeFile(dir.File("none.undo"), 1024, bytes).status,
              common::ReadStatus::Missing);
    // The same file reads well once the handle is closed, which shows that the failure above came
    // from the handle alone.
    EXPECT_TRUE(common::ReadWholeFile(path, 1024, bytes).ok());
}

// Unix links, which a Win32 program cannot make, as the identity functions meet them. (Wine
// shows a dangling one as no file at all, and a replace at its name replaces the link itself.)
TEST(FileIdentityWin32, UnixLinksAreLinksAndLeadToTheirFile) {
    const std::string dir = PlantedFolder();
    if (dir.empty()) {
        GTEST_SKIP() << "run through ctest, which plants the links";
    }
    EXPECT_TRUE(common::IsLink(dir + "GlobalB.lzc~00000001"));
    EXPECT_FALSE(common::IsLink(dir + "victim.dat"));
    // A hard link is a second name of the same file and has nothing to follow, so IsLink denies it
    // while SameFile below still finds the two equal.
    EXPECT_FALSE(common::IsLink(dir + "GlobalB.lzc~00000004")) << "a hard link";
    EXPECT_TRUE(common::SameFile(dir + "victim.dat", dir + "GlobalB.lzc~00000001"));
    EXPECT_TRUE(common::SameFile(dir + "victim.dat", dir + "GlobalB.lzc~00000004"));
    EXPECT_FALSE(common::SameFile(dir + "victim.dat", dir + "GlobalB.lzc~00000002"));
}

TEST(FileIdentityWin32, AUnixLinkAndItsFileShareOneUpdateLock) {
    const std::string dir = PlantedFolder();
    if (dir.empty()) {
        GTEST_SKIP() << "run through ctest, which plants the links";
    }
    // The lock is taken through the link and stays in scope while the real path is tried. With a
    // wait of zero the second attempt answers at once, and Held shows that both paths lead to the
    // same lock.
    const auto lock = common::LockForUpdate(dir + "links\\lang.bin", std::chrono::milliseconds{0});
    ASSERT_TRUE(lock.ok()) << SystemErrorText(lock.systemError());
    EXPECT_EQ(common::LockForUpdate(dir + "real\\lang.bin", std::chrono::milliseconds{0}).status(),
              common::LockStatus::Held);
}

}  // namespace
}  // namespace lexinor
