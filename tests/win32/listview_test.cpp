// The Win32 chain itself: a real top-level window with a real list view under Wine.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Adds no behaviour of its own; the window is there only to be the list view's parent.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

class RealListView : public ::testing::Test {
protected:
    // Builds the parent, the list and its two columns. When an ASSERT fails here the test body is
    // skipped but TearDown still runs, so it has to cope with a null window.
    void SetUp() override {
        // Registers the SysListView32 class; without it the list could not be created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LexinorChainTest";
        // The result is not checked: the class stays registered after the first test, so a later
        // call in the same process fails harmlessly. A real failure shows when the window is
        // created.
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "LexinorChainTest", "chain", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                  300, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 380, 200,
                                window_, nullptr, nullptr, nullptr);
        ASSERT_NE(list_, nullptr);
        LVCOLUMNA col{};
        col.mask = LVCF_WIDTH | LVCF_TEXT;
        col.cx = 100;
        col.pszText = const_cast<char*>("ID");
        // The message returns the new column's index, or -1 on failure, hence the comparisons with
        // 0 and 1.
        ASSERT_EQ(SendMessageA(list_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col)), 0);
        col.pszText = const_cast<char*>("Value");
        ASSERT_EQ(SendMessageA(list_, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&col)), 1);
    }
    void TearDown() override {
        if (window_) {
            // Destroys the list too, as it is a child window.
            DestroyWindow(window_);
        }
    }

    // The cell's text as read into a buffer of bufferSize bytes; a canary byte after the
    // buffer must stay untouched.
    std::string CellText(int row, int column, int bufferSize) {
        // One byte more than the control is told about: for a bufferSize of 6 the string holds 7
        // bytes, and the one at index 6 must still be '#' afterwards.
        std::string buffer(static_cast<std::size_t>(bufferSize) + 1, '#');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = bufferSize;
        SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(buffer.back(), '#') << "written past the buffer";
        // The search for the terminator stops at bufferSize, so text that fills the buffer without
        // one never takes in the canary.
        return buffer.substr(0, strnlen(buffer.c_str(), static_cast<std::size_t>(bufferSize)));
    }

    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(RealListView, InsertedRowReadsBack) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 0;
    item.pszText = const_cast<char*>("17");
    item.lParam = 0;
    ASSERT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // An insert sets only the item itself, column 0; the text of another column needs a second
    // message once the row exists.
    LVITEMA sub{};
    sub.mask = LVIF_TEXT;
    sub.iItem = 0;
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>("Start race");
    ASSERT_TRUE(SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sub)));

    EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(CellText(0, 0, 2048), "17");
    EXPECT_EQ(CellText(0, 1, 2048), "Start race");
    // A short buffer gets the start of the text and nothing past its end.
    const std::string cut = CellText(0, 1, 6);
    // Allows for either way of counting the terminator: "Start" with one or "Start " without. The
    // rfind from position 0 then tests that the cell's text begins with what was read.
    EXPECT_LE(cut.size(), 6u);
    EXPECT_EQ(std::string("Start race").rfind(cut, 0), 0u) << cut;
}

TEST_F(RealListView, LongCellTextIsKeptWhole) {
    // The two ends differ from the middle, so a text cut short or shifted cannot pass for the
    // whole. The 6000 bytes used for reading leave room for all 5000 characters and the
    // terminator.
    std::string text(5000, 'x');
    text[0] = 'a';
    text[4999] = 'z';
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.pszText = text.data();
    ASSERT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(CellText(0, 0, 6000), text);
}

}  // namespace
