#pragma once
// The entry list over a SysListView32 control in report view.

#include <windows.h>

#include <string>

#include "editor/entry_list.h"

namespace lexinor {

inline constexpr DWORD kListStyle =
    0x5000000D;  // WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS
inline constexpr DWORD kListExtendedStyle = 0x21;  // LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT
inline constexpr COLORREF kListBackground = RGB(200, 200, 200);
inline constexpr COLORREF kListTextBackground = RGB(236, 240, 178);

[[nodiscard]] HWND CreateList(HWND parent, int x, int y, int width, int height,
                              DWORD extendedListStyle, int controlId);
void SetListColors(HWND list);
void AddColumn(HWND list, int position, int width, const std::string& title);

// The comparison LVM_SORTITEMS calls: two item data values (row positions before the sort)
// and the SortKind; compares the first 49 bytes of the sorted column's cells in those rows, as
// read when the sort started.
int CALLBACK CompareRows(LPARAM itemData1, LPARAM itemData2, LPARAM sortKind);

class Win32EntryList : public EntryList {
public:
    void Attach(HWND list) { list_ = list; }
    [[nodiscard]] HWND Handle() const { return list_; }

    void InsertRow(const std::string& text, int position) override;
    void SetCellText(const std::string& text, int column, int row) override;
    [[nodiscard]] std::string GetCellText(int column, int row) const override;
    [[nodiscard]] int GetRowCount() const override;
    [[nodiscard]] int GetSelectionMark() const override;
    void DeleteAllRows() override;
    void SetRedraw(bool on) override;
    void AutoSizeColumns() override;
    void SetColumnWidth(int column, int width) override;
    void SortByColumn(int column, bool numeric, bool ascending) override;

private:
    HWND list_ = nullptr;
};

}  // namespace lexinor
