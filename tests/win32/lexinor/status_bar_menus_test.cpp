// The status bar and the menu bar on real controls: part edges, texts, menu texts and states.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor/ini_file.h"
#include "editor/win32/menus.h"
#include "editor/win32/status_bar.h"
#include "resources/lexinor/resource_ids.h"
#include "tests/unit/test_files.h"
#include "tests/win32/lexinor/host_window.h"

namespace lexinor {
namespace {

// Reads the right edge of each part in client coordinates. SB_GETPARTS returns how many parts the
// bar has, whatever room the caller offers, so the check on 3 also fails when a part is added or
// dropped. It is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::array<int, 3> PartEdges(HWND status) {
    std::array<int, 3> edges{};
    EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges.data())), 3);
    return edges;
}

TEST(Win32StatusBarTest, PartsFollowTheClientWidth) {
    test::HostWindow host;
    test::SetClientSize(host.Handle(), 784, 500);
    Win32StatusBar status;
    status.Create(host.Handle());
    // The edges are counted back from the right: 784 - 300 = 484, 784 - 110 = 674, and the last
    // part ends at the client width itself.
    EXPECT_EQ(PartEdges(status.Handle()), (std::array<int, 3>{484, 674, 784}));
    // Narrower than the 300 pixels the two right parts take up, so the first edge goes below zero:
    // 250 - 300 = -50 and 250 - 110 = 140. The test pins this plain subtraction; clamping the edge
    // to 0 would fail it.
    test::SetClientSize(host.Handle(), 250, 300);
    status.Resize();
    EXPECT_EQ(PartEdges(status.Handle()), (std::array<int, 3>{-50, 140, 250}));

    // Docked along the bottom edge whatever rectangle it was given.
    RECT rect = test::ChildRect(status.Handle());
    EXPECT_EQ(rect.bottom, 300);
    EXPECT_EQ(rect.left, 0);

    // Three different texts, all set before the first is read back, so a text landing in the wrong
    // part or overwriting a neighbour shows up.
    status.SetText("Lexinor ready", 0);
    status.SetText("3f2a", 1);
    status.SetText("Entries: 12", 2);
    EXPECT_EQ(test::StatusText(status.Handle(), 0), "Lexinor ready");
    EXPECT_EQ(test::StatusText(status.Handle(), 1), "3f2a");
    EXPECT_EQ(test::StatusText(status.Handle(), 2), "Entries: 12");
}

// The flags decide what id means: a command id with MF_BYCOMMAND, which is also searched for in
// the drop-downs, or a zero-based place in this one menu with MF_BYPOSITION. The buffer starts
// zeroed, so an item that is not found gives an empty string.
std::string ItemText(HMENU menu, UINT id, UINT flags) {
    char text[256] = {};
    GetMenuStringA(menu, id, text, sizeof(text), flags);
    return text;
}

// Loads a fresh menu for each test, since the tests rewrite its texts and gray its items and must
// not see each other's changes.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null module name means the running executable, so the menu resource has to be linked
        // into the test program itself.
        menu_ = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
        ASSERT_NE(menu_, nullptr);
    }
    // The menu is attached to no window, so nothing else frees it. DestroyMenu takes the
    // drop-downs with it.
    void TearDown() override { DestroyMenu(menu_); }

    // An id that is not in the menu also counts as grayed, because GetMenuState then returns -1,
    // which has every bit set.
    [[nodiscard]] bool Grayed(UINT id) const {
        return (GetMenuState(menu_, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }

    HMENU menu_ = nullptr;
    test::TempDir dir_;
};

// The resource as the program ships it: five drop-downs, eleven commands, nothing grayed.
TEST_F(MenuTest, ResourceHasTheLayoutOfTheMenuBar) {
    // Fatal, because the loop below takes the place of each drop-down for granted.
    ASSERT_EQ(GetMenuItemCount(menu_), 5);
    const std::array<std::string, 5> titles = {"&File", "List", "Update", "Language", "&About"};
    const std::array<std::vector<std::pair<UINT, std::string>>, 5> items = {{
        {{IDM_OPEN, "&Open"}, {IDM_SAVE, "&Save"}, {IDM_EXIT, "E&xit"}},
        {{IDM_SAVE_TO_FILE, "Save to file..."},
         {IDM_LOAD_FROM_FILE, "Load from file..."},
         {IDM_FIND, "Find"}},
        {{IDM_UPDATE, "Update..."}},
        {{IDM_POLISH, "Polski"}, {IDM_ENGLISH, "English"}},
        {{IDM_ABOUT, "&About ..."}},
    }};
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(ItemText(menu_, static_cast<UINT>(position), MF_BYPOSITION),
                  titles[static_cast<std::size_t>(position)]);
        // The handle belongs to the menu bar and is not destroyed here.
        HMENU dropDown = GetSubMenu(menu_, position);
        ASSERT_NE(dropDown, nullptr);
        const auto& expected = items[static_cast<std::size_t>(position)];
        ASSERT_EQ(GetMenuItemCount(dropDown), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(GetMenuItemID(dropDown, static_cast<int>(i)), expected[i].first);
            EXPECT_EQ(ItemText(dropDown, static_cast<UINT>(i), MF_BYPOSITION), expected[i].second);
            // An enabled, unchecked text item has none of these bits, as MF_ENABLED and
            // MF_UNCHECKED are both 0. An item that is not there would return -1 and fail.
            EXPECT_EQ(GetMenuState(dropDown, static_cast<UINT>(i), MF_BYPOSITION) &
                          (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR),
                      0u);
        }
    }
}

TEST_F(MenuTest, TextsComeFromTheLanguageSection) {
    const std::string path = dir_.File("lang.ini");
    // Gives only four keys: two for commands (Menu_) and two for drop-down titles (MenuM_).
    // Everything else has to fall back.
    test::WriteBytes(path, test::Bytes("[ENG]\r\nMenu_Open=Open a file\r\nMenu_Find=Search\r\n"
                                       "MenuM_List=Texts\r\nMenuM_About=Help\r\n"));
    IniFile uiText;
    uiText.SetPath(path);
    uiText.SetSection("ENG");
    ApplyMenuTexts(menu_, uiText);
    EXPECT_EQ(ItemText(menu_, IDM_OPEN, MF_BYCOMMAND), "Open a file");
    EXPECT_EQ(ItemText(menu_, IDM_FIND, MF_BYCOMMAND), "Search");
    // The section has no key for this command, so the fallback text replaces the "&Save" of the
    // resource.
    EXPECT_EQ(ItemText(menu_, IDM_SAVE, MF_BYCOMMAND), "String error");
    // Titles are reached by position, since a drop-down has no command id to look up.
    EXPECT_EQ(ItemText(menu_, 1, MF_BYPOSITION), "Texts");
    EXPECT_EQ(ItemText(menu_, 4, MF_BYPOSITION), "Help");
    // Titles keep their drop-downs.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu_, 1), 2), static_cast<UINT>(IDM_FIND));
    // Setting a title must change its text only. If the item were rebuilt as a plain command,
    // GetSubMenu would return null here.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu_, 4), 0), static_cast<UINT>(IDM_ABOUT));
}

// Without the configured language every text but the Language drop-down reads String error.
TEST_F(MenuTest, AMissingSectionGivesStringErrorButForTheLanguageDropDown) {
    const std::string path = dir_.File("lang.ini");
    test::WriteBytes(path, test::Bytes("[ENG]\r\nMenu_Open=Open\r\n"));
    IniFile uiText;
    uiText.SetPath(path);
    // The file exists but has no such section, so even Menu_Open, present under ENG, must not be
    // used.
    uiText.SetSection("DEU");
    ApplyMenuTexts(menu_, uiText);
    const UINT items[] = {IDM_OPEN,           IDM_SAVE, IDM_EXIT,   IDM_SAVE_TO_FILE,
                          IDM_LOAD_FROM_FILE, IDM_FIND, IDM_UPDATE, IDM_ABOUT};
    for (const UINT id : items) {
        EXPECT_EQ(ItemText(menu_, id, MF_BYCOMMAND), "String error") << id;
    }
    // Position 3, the Language drop-down, is left out; it and its two commands must keep the
    // resource's texts, as checked below.
    for (const UINT position : {0u, 1u, 2u, 4u}) {
        EXPECT_EQ(ItemText(menu_, position, MF_BYPOSITION), "String error") << position;
    }
    EXPECT_EQ(ItemText(menu_, 3, MF_BYPOSITION), "Language");
    EXPECT_EQ(ItemText(menu_, IDM_POLISH, MF_BYCOMMAND), "Polski");
    EXPECT_EQ(ItemText(menu_, IDM_ENGLISH, MF_BYCOMMAND), "English");
}

TEST_F(MenuTest, DocumentCommandsAreGrayedAndEnabledTogether) {
    const UINT document[] = {IDM_SAVE, IDM_SAVE_TO_FILE, IDM_LOAD_FROM_FILE, IDM_FIND};
    // These have to stay usable with no document open, so graying must leave them as they were.
    const UINT always[] = {IDM_OPEN, IDM_EXIT, IDM_UPDATE, IDM_POLISH, IDM_ENGLISH, IDM_ABOUT};
    SetDocumentMenus(menu_, false);
    for (const UINT id : document) {
        EXPECT_TRUE(Grayed(id)) << id;
    }
    for (const UINT id : always) {
        EXPECT_FALSE(Grayed(id)) << id;
    }
    SetDocumentMenus(menu_, true);
    for (const UINT id : document) {
        // Stricter than Grayed: MF_DISABLED must be gone too, and an id that is not in the menu
        // fails here although it would pass as grayed above.
        EXPECT_EQ(GetMenuState(menu_, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u) << id;
    }
}

}  // namespace
}  // namespace lexinor
