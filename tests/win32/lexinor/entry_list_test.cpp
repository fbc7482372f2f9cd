// Win32EntryList on a real SysListView32 under Wine: message layouts, buffer sizes and the
// platform's sort with our comparison.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/win32/win32_entry_list.h"
#include "headless/table_entry_list.h"
#include "tests/win32/lexinor/host_window.h"

namespace lexinor {
namespace {

class Win32EntryListTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = CreateList(host_.Handle(), 0, 0, 600, 400, kListExtendedStyle, 0);
        ASSERT_NE(handle_, nullptr);
        SetListColors(handle_);
        AddColumn(handle_, kColumnId, 50, "ID");
        AddColumn(handle_, kColumnLabel, 100, "Label");
        AddColumn(handle_, kColumnValue, 100, "Value");
        list_.Attach(handle_);
    }

    void AddRow(const std::string& id, const std::string& label, const std::string& value) {
        const int row = list_.GetRowCount();
        list_.InsertRow(id, row);
        list_.SetCellText(value, kColumnValue, row);
        list_.SetCellText(label, kColumnLabel, row);
    }

    [[nodiscard]] LPARAM ItemData(int row) const {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageA(handle_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.lParam;
    }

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
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle_, GWL_STYLE)) & kListStyle, kListStyle);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle_, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE,
              static_cast<DWORD>(WS_EX_CLIENTEDGE));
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
    const std::size_t lengths[] = {0,    1,    48,   49,   50,   2046, 2047,
                                   2048, 2049, 4095, 4096, 5000, 20000};
    for (const std::size_t length : lengths) {
        std::string text(length, 'x');
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = static_cast<char>('a' + i % 26);
        }
        AddRow(std::to_string(list_.GetRowCount() + 1), "h", text);
    }
    ASSERT_EQ(list_.GetRowCount(), static_cast<int>(std::size(lengths)));
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        const std::string text = list_.GetCellText(kColumnValue, row);
        EXPECT_EQ(text.size(), lengths[row]);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != static_cast<char>('a' + i % 26)) {
                ADD_FAILURE() << "row " << row << " differs at byte " << i;
                break;
            }
        }
    }
}

TEST_F(Win32EntryListTest, CellsThatDoNotExistReadEmptyAndDoNotChange) {
    AddRow("1", "a1", "one");
    list_.SetCellText("ghost", kColumnValue, 5);
    EXPECT_EQ(list_.GetRowCount(), 1);
    EXPECT_EQ(list_.GetCellText(kColumnValue, 5), "");
    EXPECT_EQ(list_.GetCellText(kColumnValue, -1), "");
    EXPECT_EQ(list_.GetCellText(kColumnValue, 0), "one");
    EXPECT_EQ(list_.GetSelectionMark(), -1);
    list_.DeleteAllRows();
    EXPECT_EQ(list_.GetRowCount(), 0);
}

TEST_F(Win32EntryListTest, AutoSizeFitsColumnsOnlyWhenThereAreRows) {
    list_.AutoSizeColumns();
    EXPECT_EQ(ColumnWidth(2), 100);
    AddRow("1", "a1", std::string(120, 'W'));
    list_.AutoSizeColumns();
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
        scrambled.push_back(numbers[static_cast<std::size_t>((i * 67) % 150)]);
    }
    for (const int n : scrambled) {
        char hash[16];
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
        EXPECT_EQ(ItemData(row), row);
        EXPECT_EQ(list_.GetCellText(kColumnValue, row),
                  "text " + list_.GetCellText(kColumnId, row));
    }

    list_.SortByColumn(kColumnLabel, false, true);
    std::vector<std::string> labels = Column(kColumnLabel);
    std::vector<std::string> sorted = labels;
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
    list_.SortByColumn(kColumnLabel, false, true);
    EXPECT_EQ(Column(kColumnLabel), (std::vector<std::string>{"100", "9", "ff"}));
    list_.SortByColumn(kColumnLabel, false, false);
    EXPECT_EQ(Column(kColumnLabel), (std::vector<std::string>{"ff", "9", "100"}));
    list_.SortByColumn(kColumnId, true, true);
    EXPECT_EQ(Column(kColumnId), (std::vector<std::string>{"x", "1", "2"}));
}

// Bytes above 0x7f compare unsigned: a Polish letter sorts after every ASCII letter.
TEST_F(Win32EntryListTest, TextSortComparesBytesUnsigned) {
    AddRow("1",
           "\xb9"
           "a",
           "");
    AddRow("2", "za", "");
    AddRow("3", "Aa", "");
    list_.SortByColumn(kColumnLabel, false, true);
    EXPECT_EQ(Column(kColumnId), (std::vector<std::string>{"3", "2", "1"}));
}

// The table model that the native tests and the command-line tools use must order rows as the
// real list does. Every compared key is distinct, so no order is left to the platform.
TEST_F(Win32EntryListTest, SortsLikeTheTableModel) {
    struct RowTexts {
        const char* id;
        const char* label;
        std::string value;
    };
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
        for (EntryList* list : {static_cast<EntryList*>(&list_), static_cast<EntryList*>(&model)}) {
            const int position = list->GetRowCount();
            list->InsertRow(row.id, position);
            list->SetCellText(row.label, kColumnLabel, position);
            list->SetCellText(row.value, kColumnValue, position);
        }
    }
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
            for (int column = 0; column < kColumnCount; ++column) {
                EXPECT_EQ(list_.GetCellText(column, row), model.GetCellText(column, row))
                    << "sort of column " << sort.column << ", row " << row;
            }
            EXPECT_EQ(ItemData(row), model.Rows()[static_cast<std::size_t>(row)].itemData);
        }
    }
}

}  // namespace
}  // namespace lexinor
