// Carsetta on the real platform: the shell's folder dialog, and whole installations through the
// real dialogs and message box, driven from a second thread, on real files.
#include <windows.h>

#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/win32/file_dialogs.h"
#include "common/win32/messages.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_folder_dialog.h"
#include "installer/expand_file.h"
#include "installer/installer.h"
#include "installer/win32/folder_dialog.h"
#include "lexinor_version.h"
#include "tests/unit/installer_fixture.h"
#include "tests/win32/dialog_driver.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

using lexinor::ScriptedFileDialogs;
using lexinor::ScriptedMessages;

using common::Win32FileDialogs;
using common::Win32Messages;

namespace carsetta {
namespace {

using test::DialogDriver;
using test::WaitForDialog;

constexpr const char* kBrowseTitle = "Browse for Folder";

// COM on the test's thread, as the program's entry point sets it up.
class WithCom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

// What the folder dialog showed.
struct SeenBrowser {
    bool appeared = false;
    bool prompt = false;   // a static with the prompt
    bool tree = false;     // the folder tree
    bool editBox = false;  // an edit field (there must be none)
};

BOOL CALLBACK InspectBrowserChild(HWND child, LPARAM param) {
    auto& seen = *reinterpret_cast<SeenBrowser*>(param);
    if (!IsWindowVisible(child)) {
        return TRUE;
    }
    char className[32] = {};
    GetClassNameA(child, className, sizeof(className));
    const std::string name = className;
    seen.prompt = seen.prompt || (name == "Static" && test::WindowText(child) == kGameFolderPrompt);
    seen.tree = seen.tree || name == "SysTreeView32";
    seen.editBox = seen.editBox || name == "Edit";
    return TRUE;
}

BOOL CALLBACK FindTree(HWND child, LPARAM param) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof(className));
    if (std::string(className) != "SysTreeView32") {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
}

// The text of the item selected in the browser's tree.
std::string SelectedItemText(HWND browser) {
    HWND tree = nullptr;
    EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
    const auto item = tree ? reinterpret_cast<HTREEITEM>(
                                 SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))
                           : nullptr;
    if (item == nullptr) {
        return {};
    }
    char text[MAX_PATH] = {};
    TVITEMA request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = sizeof(text);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
    return text;
}

// Selects a folder in the browser: by path, or by item list when path is null. Wine's tree
// only lists the folders on the way on the first request for a folder below a drive, and
// selects it on the next, so such a path is asked for again until its folder is selected.
void Select(HWND browser, const char* path, LPCITEMIDLIST items) {
    const std::string wanted = path ? path : "";
    const std::string leaf = wanted.substr(wanted.find_last_of('\\') + 1);
    for (int request = 0; request < 4; ++request) {
        SendMessageA(browser, BFFM_SETSELECTIONA, path != nullptr,
                     path ? reinterpret_cast<LPARAM>(path) : reinterpret_cast<LPARAM>(items));
        if (leaf.empty() || SelectedItemText(browser) == leaf) {
            return;
        }
    }
}

// Where the folders that the tree is asked for are made. Wine's tree finds a requested path by
// comparing each folder on it byte for byte with the item it listed, the folder's last-write
// time included. The shared temporary folder changes whenever another test makes or removes
// its own, so a folder below it is never found once that time moved after the tree listed it.
// Below the drive root the path holds only the drive, which carries no time, and folders of
// this test's own.
std::filesystem::path QuietBase() {
    return std::filesystem::temp_directory_path().root_path();
}

class RealFolderDialog : public WithCom {};

TEST_F(RealFolderDialog, ShowsThePromptOverTheClassicTree) {
    SeenBrowser seen;
    std::string chosen = "unchanged";
    {
        DialogDriver driver([&](DWORD thread) {
            HWND browser = WaitForDialog(thread, kBrowseTitle);
            if (browser) {
                seen.appeared = true;
                EnumChildWindows(browser, InspectBrowserChild, reinterpret_cast<LPARAM>(&seen));
                test::PressButton(browser, IDCANCEL);
            }
        });
        chosen = Win32FolderDialog().ChooseGameFolder(kGameFolderPrompt);
    }
    ASSERT_TRUE(seen.appeared);
    EXPECT_TRUE(seen.prompt);
    EXPECT_TRUE(seen.tree);
    EXPECT_FALSE(seen.editBox);
    EXPECT_EQ(chosen, "") << "cancelled";
}

TEST_F(RealFolderDialog, ChosenItemGivesItsPathWithOneBackslash) {
    test::TempDir dir(QuietBase());
    const std::string folder = test::MakeGameFolder(dir);
    LPITEMIDLIST computer = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer)));
    struct Case {
        const char* reason;
        const char* path;  // null: the item list of My Computer
        std::string expected;
    };
    const Case cases[] = {
        {"a drive root keeps its own backslash too", "C:\\", "C:\\\\"},
        {"a folder", folder.c_str(), folder + "\\"},
        {"a virtual folder has no path", nullptr, ""},
    };
    for (const auto& c : cases) {
        bool seen = false;
        std::string chosen = "unchanged";
        std::string selected;
        {
            DialogDriver driver([&](DWORD thread) {
                HWND browser = WaitForDialog(thread, kBrowseTitle);
                seen = browser != nullptr;
                if (browser) {
                    Select(browser, c.path, computer);
                    selected = SelectedItemText(browser);
                    test::PressButton(browser, IDOK);
                }
            });
            chosen = Win32FolderDialog().ChooseGameFolder(kGameFolderPrompt);
        }
        EXPECT_TRUE(seen) << c.reason;
        EXPECT_EQ(chosen, c.expected)
            << c.reason << "; the tree had selected \"" << selected << "\"";
    }
    CoTaskMemFree(computer);
}

// A game folder with a compressed data file whose slot 1 holds the sample's car, and .u1car
// files for it and for another car.
struct GameFixture {
    test::TempDir dir{QuietBase()};
    std::string game = test::MakeGameFolder(dir);
    std::string data = test::DataFile(game);
    CarRecord installed = test::MakeRecord("OLD", "sample_id", "sample_body", "Old Sample", 7);
    CarRecord sample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);
    CarRecord stranger = test::MakeRecord("NEW", "new_id", "sample_body", "New Car", 5);
    std::vector<uint8_t> image =
        test::MakeDataImage({test::MakeRecord("OTHER", "o_id", "o_body", "Other", 9), installed});
    std::vector<uint8_t> archive = CompressJdlz(image);
    std::string sampleFile = dir.File("sample.u1car");
    std::string strangerFile = dir.File("stranger.u1car");

    GameFixture() {
        test::WriteBytes(data, archive);
        test::WriteBytes(sampleFile, PackCarConfig(sample, 1));
        test::WriteBytes(strangerFile, PackCarConfig(stranger, 1));
    }
    [[nodiscard]] std::vector<uint8_t> WithInSlot1(const CarRecord& record) const {
        std::vector<uint8_t> bytes = image;
        std::copy(record.bytes.begin(), record.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(CarSlotOffset(1)));
        return bytes;
    }
};

// What a run through the real dialogs showed.
struct SeenRun {
    bool browser = false;
    bool open = false;
    std::vector<std::string> messages;
};

// Chooses folder, then carFile, then reads and closes every message box.
void DriveInstallation(DWORD thread, const std::string& folder, const std::string& carFile,
                       SeenRun& seen) {
    HWND browser = WaitForDialog(thread, kBrowseTitle);
    seen.browser = browser != nullptr;
    if (!browser) {
        return;
    }
    Select(browser, folder.c_str(), nullptr);
    test::PressButton(browser, IDOK);
    HWND open = WaitForDialog(thread, "Open");
    seen.open = open != nullptr;
    if (!open) {
        return;
    }
    SetWindowTextA(GetDlgItem(open, cmb13) ? GetDlgItem(open, cmb13) : GetDlgItem(open, edt1),
                   carFile.c_str());
    test::PressButton(open, IDOK);
    while (HWND box = WaitForDialog(thread, "", open, std::chrono::seconds(5))) {
        seen.messages.push_back(test::MessageText(box));
        test::PressButton(box, IDOK);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

class RealInstallation : public WithCom {};

TEST_F(RealInstallation, ThroughTheRealDialogs) {
    struct Case {
        const char* reason;
        bool sample;  // else the other car's file
        std::vector<std::string> messages;
        bool installed;
    };
    const Case cases[] = {
        {"the slot's car",
         true,
         {"Car: Sample Car (SAMPLE)\r\nMod has been installed successfully."},
         true},
        {"another car, expanded in this run",
         false,
         {"ERROR: Mod installation failed, error code: 0"},
         false},
    };
    for (const auto& c : cases) {
        GameFixture f;
        SeenRun seen;
        {
            DialogDriver driver([&](DWORD thread) {
                DriveInstallation(thread, f.game, c.sample ? f.sampleFile : f.strangerFile, seen);
            });
            Win32FolderDialog folders;
            Win32FileDialogs dialogs;
            Win32Messages messages;
            EXPECT_EQ(InstallOneCar(folders, dialogs, messages), c.installed) << c.reason;
        }
        ASSERT_TRUE(seen.browser && seen.open) << c.reason;
        EXPECT_EQ(seen.messages, c.messages) << c.reason;
        EXPECT_EQ(test::ReadBytes(f.data), c.installed ? f.WithInSlot1(f.sample) : f.image)
            << c.reason;
    }
}

// Another program holding GlobalB.lzc open: nothing can be expanded or installed, the file stays
// as it was and no temporary file is left beside it.
TEST(LockedDataFile, FailsToOpenAndLeavesTheFileAlone) {
    struct Case {
        const char* reason;
        DWORD share;
    };
    const Case cases[] = {
        {"held open exclusively", 0},
        {"held open for reading by others", FILE_SHARE_READ},
    };
    for (const auto& c : cases) {
        GameFixture f;
        ScriptedFolderDialog folders;
        ScriptedFileDialogs dialogs;
        ScriptedMessages messages;
        folders.QueueFolder(f.game);
        dialogs.QueueAnswer(f.sampleFile);
        HANDLE lock = CreateFileA(f.data.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE) << c.reason;
        EXPECT_FALSE(InstallOneCar(folders, dialogs, messages)) << c.reason;
        CloseHandle(lock);
        EXPECT_EQ(messages.Shown(), std::vector<std::string>{"ERROR: Failed to open file: " +
                                                             f.game + "\\GLOBAL\\GlobalB.lzc"})
            << c.reason;
        EXPECT_TRUE(dialogs.Calls().empty()) << c.reason;
        EXPECT_EQ(test::ReadBytes(f.data), f.archive) << c.reason;
        // Nothing else was left beside it but the update lock, which stays for good.
        const auto folder = std::filesystem::path(f.data).parent_path();
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"GlobalB.lzc", "GlobalB.lzc.lock"}))
            << c.reason;
    }
}

// The build's Carsetta.exe as Wine sees it: its Linux path under drive Z:.
std::string CarsettaExe() {
    std::string path = std::string("Z:") + CARSETTA_EXE;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The shipped Carsetta.exe carries its manifest, version block and icon.
class ShippedResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(exe_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << exe_;
    }
    void TearDown() override { FreeLibrary(module_); }

    // The bytes of a resource, or nothing when it is missing.
    std::string Resource(LPCSTR type, int id) {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (!found) {
            return {};
        }
        HGLOBAL loaded = LoadResource(module_, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
    }

    const std::string exe_ = CarsettaExe();
    HMODULE module_ = nullptr;
};

TEST_F(ShippedResources, ManifestAsksForCommonControls6AsInvoker) {
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), 1);  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

TEST_F(ShippedResources, VersionBlockNamesCarsettaByCorvane) {
    DWORD ignored = 0;
    const std::string exe = CarsettaExe();
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
    const auto text = [&](const char* key) {
        char* value = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904b0\\") + key;
        if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value),
                            &length)) {
            return std::string("(missing)");
        }
        return std::string(value);
    };
    EXPECT_EQ(text("ProductName"), "Carsetta");
    EXPECT_EQ(text("CompanyName"), "Corvane");
    EXPECT_EQ(text("ProductVersion"), LEXINOR_VERSION_DOTTED);
    EXPECT_EQ(text("FileVersion"), LEXINOR_VERSION_DOTTED);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>((LEXINOR_VERSION_MAJOR << 16) | LEXINOR_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(LEXINOR_VERSION_PATCH << 16));
}

TEST_F(ShippedResources, IconIs32By32In24Bits) {
    // The icon group: a 6-byte header, then 14-byte entries (width, height, colours, reserved,
    // planes, bit count, size, id).
    const std::string group = Resource(MAKEINTRESOURCEA(14), 1);  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u + 14u);
    EXPECT_EQ(static_cast<uint8_t>(group[4]), 1u) << "one image";
    EXPECT_EQ(static_cast<uint8_t>(group[6]), 32u);
    EXPECT_EQ(static_cast<uint8_t>(group[7]), 32u);
    EXPECT_EQ(static_cast<uint8_t>(group[12]) | static_cast<uint8_t>(group[13]) << 8, 24);
    HICON icon = static_cast<HICON>(
        LoadImageA(module_, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr);
    if (icon) {
        DestroyIcon(icon);
    }
}

}  // namespace
}  // namespace carsetta
