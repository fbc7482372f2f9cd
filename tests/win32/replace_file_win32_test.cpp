// The replace with the real Win32 file functions: attributes, devices and a target that another
// program holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/file_functions.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::Bytes;
using test::ReadBytes;

TEST(ReplaceFileWin32, KeepsHiddenAndSystemButClearsReadOnly) {
    test::TempDir dir;
    const auto path = dir.File("lang.bin");
    test::WriteBytes(path, Bytes("old"));
    // The attributes come after the first write, which a read-only file would refuse.
    ASSERT_TRUE(SetFileAttributesA(
        path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
    const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
    ASSERT_TRUE(result.ok()) << SystemErrorText(result.systemError);
    EXPECT_TRUE(result.backupMade);
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    EXPECT_EQ(ReadBytes(path + ".bak"), Bytes("old"));
    // Read from the path after the replace, so these are the attributes of the file that now holds
    // the new contents.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(ReplaceFileWin32, RefusesADeviceWithoutOpeningIt) {
    // The null device takes any data without complaint, so success in writing proves nothing; the
    // status must say that it is no regular file.
    EXPECT_EQ(ReplaceFileContents("NUL", Bytes("x")).status, ReplaceStatus::NotRegularFile);
}

TEST(ReplaceFileWin32, ATargetHeldWithoutDeleteSharingStaysWhole) {
    test::TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, Bytes("old"));
    // The handle shares reading but not deletion, so Windows refuses to rename or remove the file
    // as long as it is open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
    // The handle has to outlive the replace but not the checks, which read the file and list the
    // folder.
    CloseHandle(h);
    EXPECT_EQ(result.status, ReplaceStatus::ReplaceFailed);
    EXPECT_NE(result.systemError, 0);
    EXPECT_EQ(ReadBytes(path), Bytes("old"));
    EXPECT_FALSE(test::Exists(path + ".bak"));
    // Any other name here would be something the failed replace left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "GlobalB.lzc");
    }
}

TEST(ReplaceFileWin32, SystemErrorTextIsTheSystemsOwn) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    // The number of this error is 2, so the comparison rules out a text made only from the number.
    EXPECT_NE(text, "error 2");
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text, SystemErrorText(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace lexinor
