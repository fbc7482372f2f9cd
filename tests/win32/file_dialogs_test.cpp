// The open and save dialogs: the descriptor they are run with, and the real dialogs under Wine,
// driven from a second thread.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/win32/file_dialogs.h"
#include "tests/unit/test_files.h"
#include "tests/win32/dialog_driver.h"

using common::BuildFileDialogDescriptor;
using common::FileDialogBuffers;
using common::FileFilter;
using common::SaveDialogFlags;
using common::Win32FileDialogs;
using common::WindowHandle;

namespace lexinor {
namespace {

using test::DialogDriver;
using test::WaitForDialog;

// The first text is the label the user sees and the second is the pattern that selects files. The
// descriptor test below checks how both are joined into one buffer.
const FileFilter kCarFilter{"Tarvo:U CarConfig (*.u1car)", "*.u1car"};
const FileFilter kTextFilter{"TextFiles (*.txt)", "*.txt"};

TEST(FileDialogDescriptor, OpenDialogSetsOnlyItsFields) {
    FileDialogBuffers buffers;
    buffers.fileName.fill('x');  // must be cleared
    const std::string extension = "u1car";
    const std::string directory = "";
    // This value is no real window. That is fine here because the descriptor is only built and
    // compared, and no dialog is run with it.
    const auto owner = reinterpret_cast<WindowHandle>(0x1234);
    const OPENFILENAMEA d =
        BuildFileDialogDescriptor(owner, kCarFilter, extension, 0x81000, &directory, buffers);

    // The expected size holds for 4-byte pointers; a 64-bit build would make the structure larger.
    EXPECT_EQ(d.lStructSize, 88u);
    EXPECT_EQ(d.hwndOwner, static_cast<HWND>(owner));
    // Comparing char pointers compares addresses, so this checks that the descriptor points into
    // buffers. The buffers, extension and directory must therefore outlive it.
    EXPECT_EQ(d.lpstrFilter, buffers.filter.c_str());
    // Label, NUL, pattern, NUL, then one more NUL that ends the list. The terminators are added as
    // chars because appending the literal "\0" would add nothing.
    const std::string expectedFilter =
        std::string("Tarvo:U CarConfig (*.u1car)") + '\0' + "*.u1car" + '\0' + '\0';
    EXPECT_EQ(buffers.filter, expectedFilter);
    EXPECT_EQ(d.lpstrFile, buffers.fileName.data());
    EXPECT_EQ(d.nMaxFile, 260u);
    EXPECT_EQ(buffers.fileName.size(), 260u);
    // Every byte is checked, not just the first, so the 'x' fill must be gone from the whole
    // buffer.
    for (char c : buffers.fileName) {
        ASSERT_EQ(c, '\0');
    }
    EXPECT_EQ(d.lpstrInitialDir, directory.c_str());
    EXPECT_EQ(d.Flags, 0x81000u);
    EXPECT_EQ(d.lpstrDefExt, extension.c_str());

    // Everything else is zero: the filter index, the title, the custom filter, the file title,
    // the hook and the template among them.
    OPENFILENAMEA rest = d;
    // The fields checked above are cleared in a copy, so the memcmp catches anything else that was
    // set. A field newly filled by the builder needs both a check above and a reset here.
    rest.lStructSize = 0;
    rest.hwndOwner = nullptr;
    rest.lpstrFilter = nullptr;
    rest.lpstrFile = nullptr;
    rest.nMaxFile = 0;
    rest.lpstrInitialDir = nullptr;
    rest.Flags = 0;
    rest.lpstrDefExt = nullptr;
    const OPENFILENAMEA zero{};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof(rest)), 0);
}

TEST(FileDialogDescriptor, SaveDialogHasNoInitialDirectoryAndAddsTheOverwritePrompt) {
    FileDialogBuffers buffers;
    const std::string extension = "txt";
    const OPENFILENAMEA d = BuildFileDialogDescriptor(
        nullptr, kTextFilter, extension, SaveDialogFlags(0x80000, true), nullptr, buffers);
    EXPECT_EQ(d.hwndOwner, nullptr);
    EXPECT_EQ(d.lpstrInitialDir, nullptr);
    // Asking for confirmation adds bit 2: 0x80000 becomes 0x80002. Without it the flags pass
    // through unchanged, even when that bit is already set, as the last check shows.
    EXPECT_EQ(d.Flags, 0x80002u);
    EXPECT_EQ(SaveDialogFlags(0x80000, false), 0x80000u);
    EXPECT_EQ(SaveDialogFlags(0x80002, false), 0x80002u);
}

// The file name box of the dialog: an edit, or the edit inside a combo box.
HWND FileNameBox(HWND dialog) {
    // The combo box is tried first, and setting its window text fills the edit inside it. The
    // plain edit is the fallback.
    for (int id : {cmb13, edt1}) {
        if (HWND box = GetDlgItem(dialog, id)) {
            return box;
        }
    }
    return nullptr;
}

// Types name into the dialog titled title and confirms; reports whether the dialog appeared.
void TypeAndConfirm(DWORD thread, const char* title, const std::string& name, bool* seen) {
    HWND dialog = WaitForDialog(thread, title);
    *seen = dialog != nullptr;
    if (!dialog) {
        return;
    }
    SetWindowTextA(FileNameBox(dialog), name.c_str());
    test::PressButton(dialog, IDOK);
}

class RealFileDialogs : public ::testing::Test {
  protected:
    test::TempDir dir_;
    Win32FileDialogs dialogs_;
};

TEST_F(RealFileDialogs, CancelGivesTheEmptyText) {
    for (bool save : {false, true}) {
        bool seen = false;
        // The starting text differs from the expected result, so the empty answer has to come from
        // the call.
        std::string chosen = "unchanged";
        {
            // The driver must start before the dialog call, which blocks this thread until the
            // dialog closes. Leaving the inner scope joins the driver, so seen can be read
            // afterwards without a lock.
            DialogDriver driver([&](DWORD thread) {
                HWND dialog = WaitForDialog(thread, save ? "Save As" : "Open");
                seen = dialog != nullptr;
                if (dialog) {
                    test::PressButton(dialog, IDCANCEL);
                }
            });
            chosen = save ? dialogs_.ChooseSaveFile(nullptr, kTextFilter, "txt", 0x80000, true)
                          : dialogs_.ChooseOpenFile(nullptr, kCarFilter, "u1car", 0x81000, "");
        }
        EXPECT_TRUE(seen) << (save ? "save" : "open");
        EXPECT_EQ(chosen, "") << (save ? "save" : "open");
    }
}

TEST_F(RealFileDialogs, OpenGivesTheChosenFullPath) {
    const std::string car = dir_.File("sample.u1car");
    test::WriteBytes(car, test::Bytes("car"));
    bool seen = false;
    std::string chosen;
    {
        DialogDriver driver([&](DWORD thread) { TypeAndConfirm(thread, "Open", car, &seen); });
        chosen = dialogs_.ChooseOpenFile(nullptr, kCarFilter, "u1car", 0x81000, "");
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(chosen, car);
}

TEST_F(RealFileDialogs, NameWithoutExtensionGetsTheDefaultOne) {
    bool seen = false;
    std::string chosen;
    {
        // Typing "texts" with the default extension "txt" gives "texts.txt". This test never
        // creates that file, so no overwrite question appears although confirmation is on.
        DialogDriver driver(
            [&](DWORD thread) { TypeAndConfirm(thread, "Save As", dir_.File("texts"), &seen); });
        chosen = dialogs_.ChooseSaveFile(nullptr, kTextFilter, "txt", 0x80000, true);
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(chosen, dir_.File("texts.txt"));
}

TEST_F(RealFileDialogs, SavingOverAnExistingFileAsksOnlyWhenConfirmIsAsked) {
    const std::string existing = dir_.File("texts.txt");
    test::WriteBytes(existing, test::Bytes("old"));
    for (bool confirm : {true, false}) {
        bool seen = false;
        bool asked = false;
        std::string chosen;
        {
            DialogDriver driver([&](DWORD thread) {
                HWND dialog = WaitForDialog(thread, "Save As");
                seen = dialog != nullptr;
                if (!dialog) {
                    return;
                }
                SetWindowTextA(FileNameBox(dialog), existing.c_str());
                test::PressButton(dialog, IDOK);
                // The question is a box of its own over the dialog; its title is the system's.
                HWND question = WaitForDialog(thread, nullptr, dialog, std::chrono::seconds(3));
                // A null title matches any dialog, so the save dialog is skipped by its handle.
                // Without confirmation the wait runs out after three seconds and asked stays
                // false.
                asked = question != nullptr;
                if (question) {
                    // Yes lets the save dialog finish with the existing path; No would return to
                    // it and leave it open.
                    test::PressButton(question, IDYES);
                }
            });
            chosen = dialogs_.ChooseSaveFile(nullptr, kTextFilter, "txt", 0x80000, confirm);
        }
        ASSERT_TRUE(seen);
        EXPECT_EQ(asked, confirm);
        EXPECT_EQ(chosen, existing);
    }
}

}  // namespace
}  // namespace lexinor
