// The whole main window under Wine: real controls, menus, INI functions and files; the file
// dialogs and message boxes scripted.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <clocale>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "editor/win32/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/table_entry_list.h"
#include "resources/lexinor/resource_ids.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"
#include "tests/win32/lexinor/host_window.h"

using common::FileFilter;
using common::WindowHandle;

namespace lexinor {
namespace {

// Turns a RECT into x, y, width and height, so one comparison covers all four and a failure prints
// them together.
std::vector<int> Rect(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Scripted dialogs that can run out of memory when asked for a file to open.
class FailingFileDialogs : public ScriptedFileDialogs {
public:
    bool outOfMemory = false;
    std::string ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               const std::string& initialDirectory) override {
        // The throw comes before the scripted base is reached, so the base sees nothing of a
        // failed call.
        if (outOfMemory) {
            throw std::bad_alloc();
        }
        return ScriptedFileDialogs::ChooseOpenFile(owner, filter, defaultExtension, flags,
                                                   initialDirectory);
    }
};

// A list whose texts cannot be read for want of memory.
class UnreadableList : public TableEntryList {
public:
    // One row is needed, since a search over an empty list would have no cell to read and would
    // not throw.
    UnreadableList() { InsertRow("1", 0); }
    [[nodiscard]] std::string GetCellText(int, int) const override { throw std::bad_alloc(); }
};

// Runs the application against a temporary directory with scripted dialogs and messages. SetUp
// prepares paths alone; a test calls Start to create the window, then drives it with messages as a
// user would and reads results back from the controls. The helpers pump the queue after acting, so
// posted follow-up messages are handled before the test checks anything.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests work on a copy of the shipped texts. Wine maps drive Z: to the root of the Unix
        // file system, hence the prefix before the build's resource directory.
        test::WriteBytes(dir_.File("lang.ini"),
                         test::ReadBytes("Z:" LEXINOR_RESOURCE_DIR "/lang.ini"));
        app_.settings.SetPath(dir_.File("config.ini"));
        app_.settings.SetSection("config");
        app_.uiText.SetPath(dir_.File("lang.ini"));
    }

    void Start(const std::string& language = "ENG") {
        // The section has to be chosen before the window is created, because the menus and labels
        // get their texts during creation.
        app_.uiText.SetSection(language);
        HINSTANCE instance = GetModuleHandleA(nullptr);
        RegisterMainWindowClass(instance);
        ASSERT_TRUE(CreateMainWindow(app_, instance, SW_SHOW));
        test::PumpMessages();
    }

    void TearDown() override {
        // Some tests reach this point with no window: one has already closed it, another never got
        // it created.
        if (IsWindow(Main())) {
            DestroyWindow(Main());
        }
        test::PumpMessages();
    }

    // A language file of count entries: entry i has the hash hashes[i] (or 0x1000 + i) and the
    // text "text <i + 1>".
    std::string WriteLanguageFile(int count, std::vector<uint32_t> hashes = {}) {
        test::LanguageFixture fixture;
        for (int i = 0; i < count; ++i) {
            // Entries past the end of hashes get a running default. With no hashes given, entry 0
            // gets 0x1000 and entry 11 gets 0x100b.
            fixture.hashes.push_back(static_cast<std::size_t>(i) < hashes.size()
                                         ? hashes[static_cast<std::size_t>(i)]
                                         : 0x1000u + static_cast<uint32_t>(i));
            fixture.texts.push_back("text " + std::to_string(i + 1));
        }
        return WriteFixture(fixture);
    }

    // The name is fixed, so a second call in the same test overwrites the first file.
    std::string WriteFixture(const test::LanguageFixture& fixture) {
        const std::string path = dir_.File("Language.bin");
        test::WriteBytes(path, fixture.Build());
        return path;
    }

    // A zero high word and a zero lParam make the message look like a menu choice. SendMessageA
    // returns after the handler is done, so a command that opens a modal dialog blocks here until
    // that dialog ends.
    void Command(int id) {
        SendMessageA(Main(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        test::PumpMessages();
    }

    void Open(const std::string& path) {
        // The answer must be queued first, because the command asks for the file name before it
        // returns.
        dialogs_.QueueAnswer(path);
        Command(IDM_OPEN);
    }

    // Selects a row and presses Enter on it, as a user activates a row from the keyboard.
    void Activate(int row) {
        LVITEMA state{};
        // Just the bits named in stateMask are changed; the item's other state bits stay as they
        // are.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
        SendMessageA(List(), LVM_SETSELECTIONMARK, 0, row);
        // The key goes straight to the list's window procedure, so the test does not depend on
        // which window has the keyboard focus.
        SendMessageA(List(), WM_KEYDOWN, VK_RETURN, 0);
        test::PumpMessages();
    }

    // A mouse click on a column's header, which the list reports as a column click.
    void ClickColumn(int column) {
        HWND header = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
        RECT item{};
        SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        // The item's rectangle and the mouse position are both in the header's client coordinates.
        // The middle of the item keeps clear of the dividers, where a press would start resizing a
        // column instead of clicking it.
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(header, WM_LBUTTONUP, 0, at);
        test::PumpMessages();
    }

    void ClickApply() {
        // BM_CLICK makes the button act out a press and release, so its parent is notified as
        // after a real click.
        SendMessageA(app_.view.handles.applyButton, BM_CLICK, 0, 0);
        test::PumpMessages();
    }

    // Gives the cells from top to bottom as they stand now, so the result shows the effect of a
    // sort.
    [[nodiscard]] std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < app_.list.GetRowCount(); ++row) {
            texts.push_back(app_.list.GetCellText(column, row));
        }
        return texts;
    }

    // Reads the application's own value stored with the row, which the list control does not
    // display.
    [[nodiscard]] LPARAM ItemData(int row) const {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageA(List(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.lParam;
    }

    // GetMenuState returns all bits set for an id the menu does not have, so such an id also
    // counts as grayed.
    [[nodiscard]] bool Grayed(UINT id) const {
        return (GetMenuState(app_.view.handles.mainMenu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }

    [[nodiscard]] std::vector<bool> DocumentCommandsGrayed() const {
        return {Grayed(IDM_SAVE), Grayed(IDM_SAVE_TO_FILE), Grayed(IDM_LOAD_FROM_FILE),
                Grayed(IDM_FIND)};
    }

    [[nodiscard]] HWND Main() const { return app_.view.handles.mainWindow; }
    [[nodiscard]] HWND List() const { return app_.list.Handle(); }
    [[nodiscard]] HWND Edit() const { return app_.view.handles.editBox; }
    [[nodiscard]] HWND Find() const { return app_.view.handles.findDialog; }

    test::TempDir dir_;
    FailingFileDialogs dialogs_;
    ScriptedMessages messages_;
    // App is constructed from dialogs_ and messages_, so both must be declared above it. Members
    // are destroyed in reverse order, which ends app_ while the other three still exist.
    App app_{dialogs_, messages_};
};

TEST_F(MainWindowTest, StartsCenteredWithItsClassControlsAndTexts) {
    Start();
    RECT window{};
    GetWindowRect(Main(), &window);
    // Centering gives (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. The numbers hold for a
    // screen of that size, so the test needs one.
    EXPECT_EQ(Rect(window), (std::vector<int>{112, 84, 800, 600}));  // on a 1024 x 768 screen
    EXPECT_EQ(test::WindowText(Main()), "Lexinor by Corvane");
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Main(), GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
              static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    char className[32] = {};
    GetClassNameA(Main(), className, sizeof(className));
    EXPECT_STREQ(className, "LEXINOR");
    EXPECT_EQ(GetClassLongA(Main(), GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(Main(), GCLP_HBRBACKGROUND)),
              GetStockObject(NULL_BRUSH));
    EXPECT_NE(GetClassLongPtrA(Main(), GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrA(Main(), GCLP_HICONSM), 0);

    // Masking with the expected value asks that these bits be set and leaves the others open, such
    // as those a control changes itself.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Edit(), GWL_STYLE)) & 0x50800044u, 0x50800044u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Edit(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE,
              static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(test::WindowText(Edit()), "");
    HWND apply = app_.view.handles.applyButton;
    EXPECT_EQ(GetDlgCtrlID(apply), IDC_APPLY);
    EXPECT_EQ(test::WindowText(apply), "Apply");
    // With no document open there is no entry to apply a text to, so the button starts disabled.
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_EQ(test::StatusText(app_.status.Handle(), 0), "Lexinor ready");

    HWND header = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
    std::vector<std::string> titles;
    for (int column = 0; column < 3; ++column) {
        char title[64] = {};
        HDITEMA item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        // The header copies the title into the caller's buffer, so both the buffer and its size
        // must be set before the message is sent.
        item.cchTextMax = sizeof(title);
        SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        titles.emplace_back(title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"ID", "Label", "Text"}));
    EXPECT_EQ(test::MenuText(app_.view.handles.mainMenu, IDM_OPEN, MF_BYCOMMAND), "&Open...");

    // The Find dialog exists from the start, hidden, owned by the main window.
    ASSERT_NE(Find(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Find()));
    EXPECT_EQ(GetWindow(Find(), GW_OWNER), Main());
    EXPECT_EQ(test::WindowText(Find()), "Find");
    EXPECT_EQ(test::WindowText(GetDlgItem(Find(), IDC_FIND_BUTTON)), "Find");
}

TEST_F(MainWindowTest, LaysTheControlsOutOnEveryResize) {
    Start();
    test::SetClientSize(Main(), 600, 400);
    test::PumpMessages();
    // The list takes 280 of the 400 pixels. The edit box starts at 279, overlapping it by one
    // pixel, and ends at 279 + 70 = 349, where the button begins. The button runs from 500 to 601,
    // one pixel past the client width.
    EXPECT_EQ(Rect(test::ChildRect(List())), (std::vector<int>{0, 0, 600, 280}));
    EXPECT_EQ(Rect(test::ChildRect(Edit())), (std::vector<int>{0, 279, 600, 70}));
    EXPECT_EQ(Rect(test::ChildRect(app_.view.handles.applyButton)),
              (std::vector<int>{500, 349, 101, 28}));
    EXPECT_EQ(app_.clientRect.right, 600);
    EXPECT_EQ(app_.clientRect.bottom, 400);

    test::SetClientSize(Main(), 784, 500);
    test::PumpMessages();
    std::array<int, 3> edges{};
    SendMessageA(app_.status.Handle(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges.data()));
    // SB_GETPARTS reports the right edge of a part, not its width. For a width of 784 the edges
    // lie 300, 110 and 0 pixels from the right, which makes the parts 484, 190 and 110 wide.
    EXPECT_EQ(edges, (std::array<int, 3>{484, 674, 784}));
}

TEST_F(MainWindowTest, DocumentCommandsFollowTheOpenDocument) {
    Start();
    const std::vector<bool> grayed = {true, true, true, true};
    const std::vector<bool> enabled = {false, false, false, false};
    EXPECT_EQ(DocumentCommandsGrayed(), grayed);
    // These commands need no document, so they must be enabled while the list is still empty.
    const UINT always[] = {IDM_OPEN, IDM_EXIT, IDM_UPDATE, IDM_POLISH, IDM_ENGLISH, IDM_ABOUT};
    for (const UINT id : always) {
        EXPECT_FALSE(Grayed(id)) << id;
    }

    const std::string path = WriteLanguageFile(3);
    Open(path);
    EXPECT_EQ(DocumentCommandsGrayed(), enabled);
    EXPECT_EQ(app_.list.GetRowCount(), 3);
    EXPECT_TRUE(IsWindowEnabled(app_.view.handles.applyButton));
    EXPECT_EQ(test::WindowText(Main()), path + " - Lexinor by Corvane");
    EXPECT_EQ(test::StatusText(app_.status.Handle(), 2), "Entries: 3");
    // Checked before the second Open, which would add another call. The size is asserted because
    // the next line reads element 0.
    ASSERT_EQ(dialogs_.Calls().size(), 1u);
    EXPECT_EQ(dialogs_.Calls()[0].owner, Main());

    // An empty path stands for a cancelled dialog. Cancelling still closes the document that was
    // open: the list is emptied and the title loses the path.
    Open("");  // cancelled
    EXPECT_EQ(DocumentCommandsGrayed(), grayed);
    EXPECT_EQ(app_.list.GetRowCount(), 0);
    EXPECT_FALSE(IsWindowEnabled(app_.view.handles.applyButton));
    EXPECT_EQ(test::WindowText(Main()), "Lexinor by Corvane");
}

TEST_F(MainWindowTest, ColumnClicksSortTheRealList) {
    Start();
    // Twelve entries give IDs of one and two digits, so sorting them as text would show. Ten equal
    // hashes leave two distinct labels, 100 for entry 4 and ff for entry 8.
    std::vector<uint32_t> hashes(12, 0x5000);
    hashes[3] = 0x100;
    hashes[7] = 0xff;
    Open(WriteLanguageFile(12, hashes));
    ASSERT_EQ(app_.list.GetRowCount(), 12);

    ClickColumn(kColumnId);  // the first click sorts descending
    std::vector<std::string> ids;
    for (int n = 12; n >= 1; --n) {
        ids.push_back(std::to_string(n));
    }
    EXPECT_EQ(Column(kColumnId), ids);

    ClickColumn(kColumnId);  // then ascending, as numbers: 10 after 9
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(Column(kColumnId), ids);

    // The four clicks in this test sort descending, ascending, descending, ascending, so the
    // labels end in ascending order after the second click here.
    ClickColumn(kColumnLabel);  // the direction flips whichever column is clicked
    ClickColumn(kColumnLabel);
    const std::vector<std::string> labels = Column(kColumnLabel);
    EXPECT_EQ(labels.front(), "100");  // as text, 100 comes before 5000 and ff
    EXPECT_EQ(labels.back(), "ff");
    for (int row = 0; row < app_.list.GetRowCount(); ++row) {
        // After a sort the item data must match the row's present position again, while ID and
        // text still move together as one entry.
        EXPECT_EQ(ItemData(row), row);
        EXPECT_EQ(app_.list.GetCellText(kColumnValue, row),
                  "text " + app_.list.GetCellText(kColumnId, row));
    }
}

// 5,000 bytes go from the file through the list into the edit box, back into the list, and
// into the saved file, unchanged.
TEST_F(MainWindowTest, LongTextsPassTheListAndTheEditBoxWhole) {
    Start();
    std::string longText(5000, ' ');
    for (std::size_t i = 0; i < longText.size(); ++i) {
        // The pattern repeats every 23 characters, which does not divide the usual buffer sizes:
        // 4096 leaves a remainder of 2. A block that was lost or copied twice would therefore
        // shift the rest and fail the comparison.
        longText[i] = static_cast<char>('A' + i % 23);
    }
    test::LanguageFixture fixture;
    fixture.hashes = {0x11, 0x22, 0x33};
    fixture.texts = {"short", longText, "last"};
    const std::string path = WriteFixture(fixture);
    Open(path);

    Activate(1);
    EXPECT_EQ(test::WindowText(Edit()), longText);
    // The second status part shows the label of the activated entry in hex: 0x22 appears as 22.
    EXPECT_EQ(test::StatusText(app_.status.Handle(), 1), "22");

    std::string edited = longText;
    // Changing the first and the last character shows that both ends of the text arrive.
    edited[0] = 'x';
    edited[4999] = 'y';
    SetWindowTextA(Edit(), edited.c_str());
    ClickApply();
    EXPECT_EQ(app_.list.GetCellText(kColumnValue, 1), edited);

    Command(IDM_SAVE);
    // Building the same fixture with the one new text gives the expected file, so the comparison
    // also covers the entries that were not touched.
    fixture.texts[1] = edited;
    EXPECT_EQ(test::ReadBytes(path), fixture.Build());
    EXPECT_TRUE(test::Exists(path + ".bak"));
}

// The edited text lands in the row of the entry it was taken from, wherever a sort moved it.
TEST_F(MainWindowTest, ApplyAfterASortFollowsTheActivatedEntry) {
    Start();
    Open(WriteLanguageFile(5));
    Activate(1);             // entry 2
    ClickColumn(kColumnId);  // descending: entry 2 now stands in row 3
    SetWindowTextA(Edit(), "changed");
    ClickApply();
    // Had Apply used the old row number 1, "changed" would stand in place of "text 4".
    EXPECT_EQ(Column(kColumnValue),
              (std::vector<std::string>{"text 5", "text 4", "text 3", "changed", "text 1"}));
}

// List > Import into the real list, sorted by a column: each line meets its entry by ID, and
// the status bar says what happened.
TEST_F(MainWindowTest, ImportIntoTheSortedListMeetsEntriesById) {
    Start();
    const std::string path = WriteLanguageFile(12);
    Open(path);
    ClickColumn(kColumnId);  // descending
    const std::string in = dir_.File("in.txt");
    // A line holds ID, label and text, separated by tabs. The label x belongs to no entry and does
    // not stop a line from being used, so the ID alone decides. ID 99 is beyond the 12 entries and
    // becomes the one unused row.
    test::WriteBytes(in, test::Bytes("12\tx\ttwelve\r\n3\tx\tthree\r\n99\tx\tnowhere\r\n"
                                     "10\tx\tten\r\n"));
    dialogs_.QueueAnswer(in);
    Command(IDM_LOAD_FROM_FILE);
    EXPECT_EQ(test::StatusText(app_.status.Handle(), 0),
              "Texts imported. Entries with a new text: 3, rows not used: 1");
    // Under the descending sort entry 12 stands in row 0, so its line must land there and not in
    // row 11.
    EXPECT_EQ(app_.list.GetCellText(kColumnValue, 0), "twelve");

    // The list is still sorted in reverse, but the saved file must keep the entries in their
    // original order, with entry n at index n - 1.
    Command(IDM_SAVE);
    test::LanguageFixture expected;
    for (int i = 0; i < 12; ++i) {
        expected.hashes.push_back(0x1000u + static_cast<uint32_t>(i));
        expected.texts.push_back("text " + std::to_string(i + 1));
    }
    expected.texts[2] = "three";
    expected.texts[9] = "ten";
    expected.texts[11] = "twelve";
    EXPECT_EQ(test::ReadBytes(path), expected.Build());
}

TEST_F(MainWindowTest, PolskiWritesTheSettingAndKeepsTheRunningTexts) {
    Start();
    Command(IDM_POLISH);
    char lang[16] = {};
    // Reads the file through the Win32 function instead of app_.settings, so the check proves that
    // the value reached the disk.
    GetPrivateProfileStringA("config", "Lang", "", lang, sizeof(lang),
                             dir_.File("config.ini").c_str());
    EXPECT_STREQ(lang, "POL");
    EXPECT_EQ(messages_.Shown(),
              (std::vector<std::string>{"Language set to: Polski\nRestart application."}));
    // The menu stays English after the setting changed, as the message's request to restart
    // implies.
    EXPECT_EQ(test::MenuText(app_.view.handles.mainMenu, IDM_OPEN, MF_BYCOMMAND), "&Open...");
}

TEST_F(MainWindowTest, PolishTextsComeFromThePolSection) {
    Start("POL");
    // In code page 1250 the byte 0x9F is the last letter of the Polish word.
    EXPECT_EQ(test::MenuText(app_.view.handles.mainMenu, IDM_FIND, MF_BYCOMMAND), "Znajd\x9f");
    EXPECT_EQ(test::WindowText(app_.view.handles.applyButton), "Zastosuj");
    EXPECT_EQ(test::StatusText(app_.status.Handle(), 0), "Lexinor gotowy");
}

TEST_F(MainWindowTest, AMissingLanguageSectionShowsStringErrorInTheMenus) {
    Start("DEU");
    HMENU menu = app_.view.handles.mainMenu;
    const UINT items[] = {IDM_OPEN,           IDM_SAVE, IDM_EXIT,   IDM_SAVE_TO_FILE,
                          IDM_LOAD_FROM_FILE, IDM_FIND, IDM_UPDATE, IDM_ABOUT};
    for (const UINT id : items) {
        EXPECT_EQ(test::MenuText(menu, id, MF_BYCOMMAND), "String error") << id;
    }
    // Position 3 is left out because its title, Language, does not come from the language file.
    // The checks below cover it and the two language names, which stay readable with a missing
    // section.
    for (const UINT position : {0u, 1u, 2u, 4u}) {
        EXPECT_EQ(test::MenuText(menu, position, MF_BYPOSITION), "String error") << position;
    }
    EXPECT_EQ(test::MenuText(menu, 3, MF_BYPOSITION), "Language");
    EXPECT_EQ(test::MenuText(menu, IDM_POLISH, MF_BYCOMMAND), "Polski");
    EXPECT_EQ(test::MenuText(menu, IDM_ENGLISH, MF_BYCOMMAND), "English");
    EXPECT_EQ(test::WindowText(app_.view.handles.applyButton), "String error");
}

TEST_F(MainWindowTest, FindDialogButtonFillsTheResultsBox) {
    Start();
    test::LanguageFixture fixture;
    fixture.hashes = {1, 2, 3};
    fixture.texts = {"Start RACE", "Options", "race race race"};
    Open(WriteFixture(fixture));
    Command(IDM_FIND);
    EXPECT_TRUE(IsWindowVisible(Find()));

    SetDlgItemTextA(Find(), IDC_FIND_QUERY, "race");
    SendMessageA(GetDlgItem(Find(), IDC_FIND_BUTTON), BM_CLICK, 0, 0);
    test::PumpMessages();
    // The lowercase query also finds RACE, and entry 3 is counted and listed once although it
    // holds the word three times. A blank line follows the count and each entry found.
    EXPECT_EQ(test::WindowText(GetDlgItem(Find(), IDC_FIND_RESULTS)),
              "Entries found: 2\r\n\r\n1\tStart RACE\r\n\r\n3\trace race race\r\n\r\n");

    // Closing hides the dialog; the query and the result stay.
    SendMessageA(Find(), WM_CLOSE, 0, 0);
    test::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(Find()));
    EXPECT_TRUE(IsWindow(Find()));
    Command(IDM_FIND);
    EXPECT_TRUE(IsWindowVisible(Find()));
    EXPECT_EQ(test::WindowText(GetDlgItem(Find(), IDC_FIND_QUERY)), "race");

    // An empty query gives a message of its own in the results box in place of a search result.
    SetDlgItemTextA(Find(), IDC_FIND_QUERY, "");
    SendMessageA(GetDlgItem(Find(), IDC_FIND_BUTTON), BM_CLICK, 0, 0);
    test::PumpMessages();
    EXPECT_EQ(test::WindowText(GetDlgItem(Find(), IDC_FIND_RESULTS)), "Empty text.");
}

// Find folds letters of the locale's code page: in Polish (1250) 0xB9 and 0xA5 are one letter.
TEST_F(MainWindowTest, FindFoldsPolishLettersUnderCodePage1250) {
    ASSERT_NE(setlocale(LC_ALL, "Polish_Poland.1250"), nullptr);
    Start();
    test::LanguageFixture fixture;
    fixture.hashes = {1, 2};
    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow, and the c of the next part would be read as one of them.
    fixture.texts = {
        "Wy\xa5"
        "cigi",
        "Opcje"};
    Open(WriteFixture(fixture));
    // The query is the small letter and the text holds the capital. The dialog exists from the
    // start, so it can be searched without being shown first.
    SetDlgItemTextA(Find(), IDC_FIND_QUERY, "\xb9");
    SendMessageA(GetDlgItem(Find(), IDC_FIND_BUTTON), BM_CLICK, 0, 0);
    test::PumpMessages();
    const std::string result = test::WindowText(GetDlgItem(Find(), IDC_FIND_RESULTS));
    // The locale belongs to the whole process, so it is put back once the result has been read;
    // tests that run later must not inherit it.
    setlocale(LC_ALL, "C");
    EXPECT_EQ(result,
              "Entries found: 1\r\n\r\n1\tWy\xa5"
              "cigi\r\n\r\n");
}

TEST_F(MainWindowTest, CreationFailsWithoutTheWindowClass) {
    // Earlier tests in the same process may have left the class registered. If none did, this call
    // merely fails and the test still holds.
    UnregisterClassA(kMainWindowClass, GetModuleHandleA(nullptr));
    EXPECT_FALSE(CreateMainWindow(app_, GetModuleHandleA(nullptr), SW_SHOW));
    // A failed creation must leave neither an editor nor a window handle behind.
    EXPECT_EQ(app_.editor, nullptr);
    EXPECT_EQ(Main(), nullptr);
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksOnce) {
    Start();
    Open(WriteLanguageFile(2));
    Activate(0);
    // Applying a text marks the document as changed even when the text is the same as before.
    ClickApply();
    // The answer false declines saving, and the window must then close without writing anything.
    messages_.QueueAnswer(false);
    SendMessageA(Main(), WM_CLOSE, 0, 0);
    test::PumpMessages();
    EXPECT_EQ(messages_.Questions(),
              (std::vector<std::string>{"The file has unsaved changes. Save them now?"}));
    EXPECT_EQ(messages_.LastOwner(), Main());
    EXPECT_FALSE(IsWindow(Main()));
    // A save leaves a .bak file next to the document, so its absence here shows that no save took
    // place.
    EXPECT_FALSE(test::Exists(dir_.File("Language.bin.bak")));
}

// The About dialog is modal to the main window and ends with OK.
TEST_F(MainWindowTest, AboutDialogOpensAndClosesWithOk) {
    Start();
    std::atomic<bool> found{false};
    // The dialog runs its own message loop inside Command, which keeps this thread busy until the
    // dialog ends. A second thread therefore has to find it and close it.
    std::thread closer([&found] {
        for (int i = 0; i < 100 && !found; ++i) {
            Sleep(50);
            HWND about = FindWindowA(nullptr, "About Lexinor");
            if (about != nullptr && IsWindowVisible(about)) {
                found = true;
                // Posting puts the message in the queue of the dialog's thread, where the modal
                // loop picks it up as if OK had been pressed.
                PostMessageA(about, WM_COMMAND, IDOK, 0);
            }
        }
    });
    Command(IDM_ABOUT);
    closer.join();
    EXPECT_TRUE(found);
    // A modal dialog disables its owner while it is open, so the main window must be enabled again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

// An exception must not cross the system's frames: it ends the message, and the window and its
// Find dialog go on working.
TEST_F(MainWindowTest, AnExceptionEndsItsMessageAndTheWindowGoesOn) {
    Start();
    const std::string path = WriteLanguageFile(2);
    dialogs_.outOfMemory = true;
    Command(IDM_OPEN);
    ASSERT_TRUE(IsWindow(Main()));
    dialogs_.outOfMemory = false;
    Open(path);
    EXPECT_EQ(Column(kColumnValue), (std::vector<std::string>{"text 1", "text 2"}));

    const UnreadableList unreadable;
    // Find takes its rows through this pointer, so swapping it makes the next search throw inside
    // the dialog's own message.
    app_.findSource.list = &unreadable;
    SetDlgItemTextA(Find(), IDC_FIND_QUERY, "text");
    SendMessageA(GetDlgItem(Find(), IDC_FIND_BUTTON), BM_CLICK, 0, 0);
    test::PumpMessages();
    ASSERT_TRUE(IsWindow(Find()));
    EXPECT_EQ(test::WindowText(GetDlgItem(Find(), IDC_FIND_RESULTS)), "");
    // The pointer must go back to the real list before unreadable goes out of scope. The query is
    // still in its box, so the second click repeats the same search, this time with a result.
    app_.findSource.list = &app_.list;
    SendMessageA(GetDlgItem(Find(), IDC_FIND_BUTTON), BM_CLICK, 0, 0);
    test::PumpMessages();
    EXPECT_NE(test::WindowText(GetDlgItem(Find(), IDC_FIND_RESULTS)), "");
}

}  // namespace
}  // namespace lexinor
