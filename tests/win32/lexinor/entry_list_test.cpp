// Win32EntryList on a real SysListView32 under Wine: message layouts, buffer sizes and the
// platform's sort with our comparison.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/win32/entry_list_view.h"
#include "tests/support/table_entry_list.h"
#include "tests/win32/lexinor/host_window.h"

namespace lexinor {
namespace {

// Gives each test a new host window and a three-column list inside it, reached in two ways: list_
// is the wrapper under test, handle_ is the bare control that the helpers below question by
// message. host_ is declared first and so is destroyed last, after list_.
class Win32EntryListTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a null handle.
    void SetUp() override {
        handle_ = CreateList(host_.Handle(), 0, 0, 600, 400, kListExtendedStyle, 0);
        ASSERT_NE(handle_, nullptr);
        SetListColors(handle_);
        AddColumn(handle_, kColumnId, 50, "ID");
        AddColumn(handle_, kColumnLabel, 100, "Label");
        AddColumn(handle_, kColumnValue, 100, "Value");
        list_.Attach(handle_);
    }

    // Appends a row: the count taken before the insertion is the index that the new row gets. The
    // ID goes in with the insertion itself and the other two cells are set afterwards.
    void AddRow(const std::string& id, const std::string& label, const std::string& value) {
        const int row = list_.GetRowCount();
        list_.InsertRow(id, row);
        list_.SetCellText(value, kColumnValue, row);
        list_.SetCellText(label, kColumnLabel, row);
    }

    // Asks the control and not list_, so that the sort tests see the item data the control itself
    // reports for a row.
    [[nodiscard]] LPARAM ItemData(int row) const {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageA(handle_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.lParam;
    }

    // Reads the cells from top to bottom, so the index in the result is the row. Comparing it with
    // a whole vector checks the number of rows and their order in one step.
    [[nodiscard]] std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < list_.GetRowCount(); ++row) {
            texts.push_back(list_.GetCellText(column, row));
        }
        return texts;
    }

    [[nodiscard]] int ColumnWidth(int column) const {
        return static_cast<int>(
            SendMessageA(handle_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    }

    test::HostWindow host_;
    HWND handle_ = nullptr;
    Win32EntryList list_;
};

TEST_F(Win32EntryListTest, IsCreatedWithItsStylesAndColours) {
    // The window may carry further style bits, so the value is masked: the test asks that each bit
    // of kListStyle is set, not that no others are.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle_, GWL_STYLE)) & kListStyle, kListStyle);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle_, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE,
              static_cast<DWORD>(WS_EX_CLIENTEDGE));
    // The list view keeps its extended styles apart from the window's GWL_EXSTYLE and answers for
    // them through a message of its own. The expected value is a literal, so a change to
    // kListExtendedStyle shows up here.
    EXPECT_EQ(SendMessageA(handle_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x21);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(handle_, LVM_GETBKCOLOR, 0, 0)),
              RGB(200, 200, 200));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(handle_, LVM_GETTEXTBKCOLOR, 0, 0)),
              RGB(236, 240, 178));
    EXPECT_EQ(ColumnWidth(0), 50);
    EXPECT_EQ(ColumnWidth(1), 100);
    EXPECT_EQ(ColumnWidth(2), 100);
}

// Every length around the first read's buffer of 2048 bytes comes back whole.
TEST_F(Win32EntryListTest, CellTextsOfAnyLengthReadBackWhole) {
    // A text of 2047 bytes and its terminating zero fill a buffer of 2048 exactly; 2048 is the
    // first length that does not fit. 0 stands for the empty cell.
    const std::size_t lengths[] = {0,    1,    48,   49,   50,   2046, 2047,
                                   2048, 2049, 4095, 4096, 5000, 20000};
    for (const std::size_t length : lengths) {
        std::string text(length, 'x');
        for (std::size_t i = 0; i < length; ++i) {
            // The letters repeat every 26 bytes, so a piece lost or read twice shifts what follows
            // it: byte 2048 must be 'u', because 2048 % 26 is 20. A text of equal letters would
            // hide that.
            text[i] = static_cast<char>('a' + i % 26);
        }
        AddRow(std::to_string(list_.GetRowCount() + 1), "h", text);
    }
    // An ASSERT, because the loop below uses the row as an index into lengths and must not run
    // past its end.
    ASSERT_EQ(list_.GetRowCount(), static_cast<int>(std::size(lengths)));
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        const std::string text = list_.GetCellText(kColumnValue, row);
        EXPECT_EQ(text.size(), lengths[row]);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != static_cast<char>('a' + i % 26)) {
                ADD_FAILURE() << "row " << row << " differs at byte " << i;
                // The first wrong byte is enough; going on could report thousands of lines for one
                // row.
                break;
            }
        }
    }
}

TEST_F(Win32EntryListTest, CellsThatDoNotExistReadEmptyAndDoNotChange) {
    AddRow("1", "a1", "one");
    // Only row 0 exists. The text for row 5 must neither create rows up to it nor end up in
    // another cell, which the count and the cell "one" show.
    list_.SetCellText("ghost", kColumnValue, 5);
    EXPECT_EQ(list_.GetRowCount(), 1);
    EXPECT_EQ(list_.GetCellText(kColumnValue, 5), "");
    EXPECT_EQ(list_.GetCellText(kColumnValue, -1), "");
    EXPECT_EQ(list_.GetCellText(kColumnValue, 0), "one");
    EXPECT_EQ(list_.GetSelectionMark(), -1);
    list_.DeleteAllRows();
    EXPECT_EQ(list_.GetRowCount(), 0);
}

// Cells set at once end as the same cells set one by one: a later text over an earlier one,
// rows that do not exist left alone, each text up to its first zero byte; for a few cells and
// for a text in most rows, which the rows take in one move.
TEST_F(Win32EntryListTest, CellsSetAtOnceEndAsSetOneByOne) {
    constexpr int kRows = 40;
    // The length 8 counts the zero byte: three letters, the zero, four letters. Without it the
    // string would be built only up to "cut" and the test would lose its case.
    const std::string cut("cut\0here", 8);
    std::vector<std::string> texts;
    for (int r = 0; r < kRows; ++r) {
        // Row 3 gets "3xxx": each text differs from the others in its number and its length, so a
        // text that lands in the wrong row is noticed.
        texts.push_back(std::to_string(r) + std::string(static_cast<std::size_t>(r), 'x'));
    }
    std::vector<CellText> most;
    // From the last row to the first, so the cells do not arrive in row order.
    for (int r = kRows - 1; r >= 0; --r) {
        most.emplace_back(r, texts[static_cast<std::size_t>(r)]);
    }
    // Rows 5 and 7 already have a text from the loop above, so these are their second ones and
    // must win. kRows and -1 lie just outside the valid rows 0 to 39 on either side.
    most.emplace_back(5, cut);
    most.emplace_back(7, "given twice");
    most.emplace_back(kRows, "no such row");
    most.emplace_back(-1, "no such row");
    const std::vector<CellText> few = {{5, cut}, {kRows, "no such row"}, {2, "two"}};

    // Puts the list back to the same start before each of the two passes. A cell that a pass does
    // not reach keeps its " old" text, which the comparison would show.
    const auto fill = [&] {
        list_.DeleteAllRows();
        for (int r = 0; r < kRows; ++r) {
            AddRow(std::to_string(r), std::to_string(r) + "h", std::to_string(r) + " old");
        }
    };
    const std::vector<CellText>* const cellSets[] = {&few, &most};
    for (const std::vector<CellText>* cells : cellSets) {
        fill();
        // The first pass sets the cells singly and serves as the model; what the list holds after
        // it is what the second pass must reach with a single call.
        for (const CellText& cell : *cells) {
            list_.SetCellText(std::string(cell.Text()), kColumnValue, cell.row);
        }
        const std::vector<std::string> expected = Column(kColumnValue);
        // The labels are kept too, so that a call that writes into a neighbouring column fails.
        const std::vector<std::string> labels = Column(kColumnLabel);
        // Both passes could agree on a wrong result. This fixes one cell by its literal text: row
        // 5 gets the text with the zero byte in both sets.
        ASSERT_EQ(expected[5], "cut");

        fill();
        list_.SetCellTexts(kColumnValue, *cells);
        EXPECT_EQ(list_.GetRowCount(), kRows);
        EXPECT_EQ(Column(kColumnValue), expected) << cells->size() << " cells";
        EXPECT_EQ(Column(kColumnLabel), labels) << cells->size() << " cells";
    }
}

TEST_F(Win32EntryListTest, AutoSizeFitsColumnsOnlyWhenThereAreRows) {
    // With no rows there is nothing to measure, and the width given at creation must stay as it
    // was.
    list_.AutoSizeColumns();
    EXPECT_EQ(ColumnWidth(2), 100);
    AddRow("1", "a1", std::string(120, 'W'));
    list_.AutoSizeColumns();
    // The exact width depends on the font, so the test asks only for clearly more than the 100
    // pixels of the start.
    EXPECT_GT(ColumnWidth(2), 300);
    list_.SetColumnWidth(kColumnLabel, 200);
    EXPECT_EQ(ColumnWidth(1), 200);
}

// Enough rows in a scrambled order that a comparison reading moving rows would misorder them.
TEST_F(Win32EntryListTest, SortsByNumbersAndTextsAndRenumbersItemData) {
    std::vector<int> numbers;
    for (int n = 1; n <= 150; ++n) {
        numbers.push_back(n);
    }
    std::vector<int> scrambled;
    for (int i = 0; i < 150; ++i) {
        // 67 and 150 have no common factor, so i * 67 % 150 meets each index exactly once: 0, 67,
        // 134, 51 and so on, which gives the IDs 1, 68, 135, 52.
        scrambled.push_back(numbers[static_cast<std::size_t>((i * 67) % 150)]);
    }
    for (const int n : scrambled) {
        char hash[16];
        // The labels run from "2e" for 1 to "15b7" for 150, all different. Their lengths differ
        // too, so their order as text is not their order as numbers: "15b7" comes before "2e".
        snprintf(hash, sizeof(hash), "%x", static_cast<unsigned>(n * 37 + 9));
        AddRow(std::to_string(n), hash, "text " + std::to_string(n));
    }

    list_.SortByColumn(kColumnId, true, false);
    std::vector<std::string> expected;
    for (int n = 150; n >= 1; --n) {
        expected.push_back(std::to_string(n));
    }
    EXPECT_EQ(Column(kColumnId), expected);

    list_.SortByColumn(kColumnId, true, true);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Column(kColumnId), expected);  // "10" after "9" as numbers
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        // After a sort the item data must again equal the row. The value text was built from the
        // ID, so a sort that moves one column without the others breaks the pair checked next.
        EXPECT_EQ(ItemData(row), row);
        EXPECT_EQ(list_.GetCellText(kColumnValue, row),
                  "text " + list_.GetCellText(kColumnId, row));
    }

    list_.SortByColumn(kColumnLabel, false, true);
    std::vector<std::string> labels = Column(kColumnLabel);
    std::vector<std::string> sorted = labels;
    // std::string compares its bytes as unsigned values, the same rule that the list's text sort
    // has to follow.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(labels, sorted);
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        EXPECT_EQ(ItemData(row), row);
    }
}

TEST_F(Win32EntryListTest, SortsHashesAsTextAndBadNumbersAsZero) {
    AddRow("2", "ff", "b");
    AddRow("x", "100", "a");
    AddRow("1", "9", "c");
    // As hexadecimal numbers the order would be 9, ff, 100; as text it is "100", "9", "ff",
    // because the first differing character decides.
    list_.SortByColumn(kColumnLabel, false, true);
    EXPECT_EQ(Column(kColumnLabel), (std::vector<std::string>{"100", "9", "ff"}));
    list_.SortByColumn(kColumnLabel, false, false);
    EXPECT_EQ(Column(kColumnLabel), (std::vector<std::string>{"ff", "9", "100"}));
    // "x" is no number and counts as 0, so it comes before 1 and 2.
    list_.SortByColumn(kColumnId, true, true);
    EXPECT_EQ(Column(kColumnId), (std::vector<std::string>{"x", "1", "2"}));
}

// Bytes above 0x7f compare unsigned: a Polish letter sorts after every ASCII letter.
TEST_F(Win32EntryListTest, TextSortComparesBytesUnsigned) {
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // \x escape. As a signed char 0xb9 is -71 and would sort before 'A'; unsigned it is 185, after
    // 'z'.
    AddRow("1",
           "\xb9"
           "a",
           "");
    AddRow("2", "za", "");
    AddRow("3", "Aa", "");
    list_.SortByColumn(kColumnLabel, false, true);
    EXPECT_EQ(Column(kColumnId), (std::vector<std::string>{"3", "2", "1"}));
}

// The table model that the native tests use must order rows as the
// real list does. Every compared key is distinct, so no order is left to the platform.
TEST_F(Win32EntryListTest, SortsLikeTheTableModel) {
    struct RowTexts {
        const char* id;
        const char* label;
        std::string value;
    };
    // The IDs try the reading of numbers: leading spaces, both signs, no number at all, and one
    // more than a 32-bit int can hold. The texts try upper against lower case, an empty text, a
    // long one and bytes above 0x7f. No order is written down; the two lists only have to agree.
    const std::vector<RowTexts> rows = {
        {"12", "3fa0", "Start race"},
        {"  7", "ff", "start race"},
        {"+40", "100", std::string(60, 'a') + "1"},
        {"-3",
         "\xb9"
         "a",
         "Zebra"},
        {"x", "Za", ""},
        {"2147483648", "za", "\xa5le"},
        {"9", "", "Options"},
        {"10", "A", "options 2"},
    };
    TableEntryList model;
    for (const RowTexts& row : rows) {
        // Both lists are filled through the same interface with the same calls. The casts are
        // needed because a braced list must have one element type, and the two pointers have
        // different ones.
        for (EntryList* list : {static_cast<EntryList*>(&list_), static_cast<EntryList*>(&model)}) {
            const int position = list->GetRowCount();
            list->InsertRow(row.id, position);
            list->SetCellText(row.label, kColumnLabel, position);
            list->SetCellText(row.value, kColumnValue, position);
        }
    }
    // Each column is sorted once in each direction. The sorts follow one another without a refill,
    // so each starts from the order that the one before it left.
    const struct {
        int column;
        bool numeric;
        bool ascending;
    } sorts[] = {{kColumnId, true, false},     {kColumnLabel, false, true},
                 {kColumnValue, false, false}, {kColumnId, true, true},
                 {kColumnValue, false, true},  {kColumnLabel, false, false}};
    for (const auto& sort : sorts) {
        list_.SortByColumn(sort.column, sort.numeric, sort.ascending);
        model.SortByColumn(sort.column, sort.numeric, sort.ascending);
        for (int row = 0; row < model.GetRowCount(); ++row) {
            // All columns are compared, not just the sorted one, so a row whose cells were
            // separated is found.
            for (int column = 0; column < kColumnCount; ++column) {
                EXPECT_EQ(list_.GetCellText(column, row), model.GetCellText(column, row))
                    << "sort of column " << sort.column << ", row " << row;
            }
            EXPECT_EQ(ItemData(row), model.Rows()[static_cast<std::size_t>(row)].itemData);
        }
    }
}

// The list shows rows it keeps itself; what the control reports of them must be what a control
// holding the same texts would report.
class VirtualListTest : public Win32EntryListTest {
protected:
    // A list holding its own items, with the same styles, columns and texts.
    HWND PlainList(const std::vector<std::vector<std::string>>& rows) {
        // A child of the same host and of the same size as the list under test, so the two can be
        // compared directly. The caller destroys it when done.
        HWND plain = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", kListStyle, 0, 0, 600, 400,
                                     host_.Handle(), nullptr, nullptr, nullptr);
        SendMessageA(plain, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kListExtendedStyle);
        AddColumn(plain, kColumnId, 50, "ID");
        AddColumn(plain, kColumnLabel, 100, "Label");
        AddColumn(plain, kColumnValue, 100, "Value");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(r);
            item.lParam = static_cast<LPARAM>(r);
            // LVM_INSERTITEM takes only the text of column 0, so the other cells follow by
            // LVM_SETITEM once the item exists. pszText is not const because the same structure
            // also serves for reading.
            item.pszText = const_cast<char*>(rows[r][0].c_str());
            SendMessageA(plain, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            for (int column = 1; column < kColumnCount; ++column) {
                LVITEMA cell{};
                cell.mask = LVIF_TEXT;
                cell.iItem = static_cast<int>(r);
                cell.iSubItem = column;
                cell.pszText = const_cast<char*>(rows[r][static_cast<std::size_t>(column)].c_str());
                SendMessageA(plain, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell));
            }
        }
        return plain;
    }

    void Fill(const std::vector<std::vector<std::string>>& rows) {
        // Painting is held back while the rows go in and must be switched on again afterwards, or
        // the control would stay without updates.
        list_.SetRedraw(false);
        for (const auto& row : rows) {
            AddRow(row[0], row[1], row[2]);
        }
        list_.SetRedraw(true);
    }

    // Reads a cell from the control itself, past list_. size counts the terminating zero, so 11
    // gives at most 10 characters; returning c_str() drops the unused rest of the buffer.
    static std::string ControlText(HWND list, int column, int row, int size) {
        std::string buffer(static_cast<std::size_t>(size), '\0');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return buffer.c_str();
    }

    // Starting from -1 makes the search include row 0. The result is -1 when no row has the focus.
    static int FocusedRow(HWND list) {
        return static_cast<int>(
            SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }

    // Sends the characters straight to the window, so the list needs no keyboard focus, and each
    // one is handled before the next is sent.
    static void Type(HWND list, const std::string& keys) {
        for (const char key : keys) {
            SendMessageA(list, WM_CHAR, static_cast<WPARAM>(key), 1);
        }
    }

    // Texts whose widths do not follow their byte lengths, around the 259 characters that the
    // control measures of a text at most.
    const std::vector<std::vector<std::string>> rows_ = {
        {"1", "3fa0", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"},
        {"2", "ffffffff", "WWWWWWWW"},
        {"10", "0", std::string(300, 'i')},
        {"11", "1f", std::string(258, 'l') + "WWWW"},
        {"20", "a", "Caf\xe9 " + std::string(40, 'm')},
        {"3", "WW", ""},
    };
};

TEST_F(VirtualListTest, TheControlReportsTheRowsTextsCountAndItemData) {
    Fill(rows_);
    EXPECT_EQ(SendMessageA(handle_, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(rows_.size()));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        for (int column = 0; column < kColumnCount; ++column) {
            EXPECT_EQ(ControlText(handle_, column, static_cast<int>(r), 2048),
                      rows_[r][static_cast<std::size_t>(column)]);
        }
        EXPECT_EQ(ItemData(static_cast<int>(r)), static_cast<LPARAM>(r));
    }
    // A short buffer gets the start of the text with its terminating zero.
    EXPECT_EQ(ControlText(handle_, kColumnValue, 2, 11), std::string(10, 'i'));

    list_.DeleteAllRows();
    EXPECT_EQ(SendMessageA(handle_, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(VirtualListTest, AutoSizeGivesTheWidthsOfAListHoldingTheTexts) {
    Fill(rows_);
    list_.AutoSizeColumns();
    HWND plain = PlainList(rows_);
    for (int column = 0; column < kColumnCount; ++column) {
        // This width mode also takes the header's text into account, so a column of short texts
        // still shows its title. The expected widths come from the plain list, since pixel counts
        // depend on the font.
        SendMessageA(plain, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
        EXPECT_EQ(ColumnWidth(column),
                  SendMessageA(plain, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0))
            << "column " << column;
    }
    DestroyWindow(plain);
}

// A text is kept up to its first zero byte, as a control keeps an 8-bit text set into it.
TEST_F(VirtualListTest, ACellEndsAtItsFirstZeroByte) {
    // The lengths 3 and 5 count the zero byte, so the bytes after it do reach the list, which has
    // to cut them off itself.
    AddRow(std::string("1\0"
                       "9",
                       3),
           "h", std::string("ab\0cd", 5));
    EXPECT_EQ(list_.GetCellText(kColumnId, 0), "1");
    EXPECT_EQ(list_.GetCellText(kColumnValue, 0), "ab");
}

TEST_F(VirtualListTest, SelectionFocusAndMarkStayWithTheirRowThroughASort) {
    Fill(rows_);
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 1 holds ID 2. stateMask names the bits to change and state their new values; the
    // selection mark is kept separately and has a message of its own.
    SendMessageA(handle_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SendMessageA(handle_, LVM_SETSELECTIONMARK, 0, 1);
    list_.SortByColumn(kColumnId, true, false);  // 20 11 10 3 2 1: ID 2 moves to row 4
    EXPECT_EQ(list_.GetCellText(kColumnId, 4), "2");
    EXPECT_EQ(list_.GetSelectionMark(), 4);
    EXPECT_EQ(FocusedRow(handle_), 4);
    EXPECT_EQ(SendMessageA(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
    // One selected row in all: the row that moved into place 1 must not have taken over the
    // selection.
    EXPECT_EQ(SendMessageA(handle_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

// Typing the start of an ID moves to the row a control holding the texts moves to.
TEST_F(VirtualListTest, TypingFindsTheRowAControlHoldingTheTextsFinds) {
    Fill(rows_);
    HWND plain = PlainList(rows_);
    // "1" begins three IDs and comes up twice, with "2" between, so the place where the search
    // starts matters. "x" begins none. The expected row is always the plain list's.
    const char* const typed[] = {"1", "2", "1", "3", "x"};
    for (const char* keys : typed) {
        Type(handle_, keys);
        Type(plain, keys);
        EXPECT_EQ(FocusedRow(handle_), FocusedRow(plain)) << "after typing " << keys;
        Sleep(600);  // past the time within which typed letters join
    }
    DestroyWindow(plain);
}

}  // namespace
}  // namespace lexinor
