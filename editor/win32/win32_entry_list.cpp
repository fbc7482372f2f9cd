#include "editor/win32/win32_entry_list.h"

#include <commctrl.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "editor/compare_rows.h"

namespace lexinor {
namespace {

constexpr int kFirstReadSize = 2048;
constexpr int kCompareBufferSize = 50;  // 49 bytes of a cell and the terminating zero

// The list and column of the sort in progress, with the compared part of every cell of that
// column by row position (the item data). The cells are read before the sort starts: while
// the control sorts, its rows are in motion and a position no longer names the row it did.
struct SortState {
    HWND list = nullptr;
    int column = 0;
    std::vector<std::string> keys;
};
SortState sortState;

LPARAM ToLParam(const void* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

// Up to size - 1 bytes of a cell. A text that does not fit may come back filling the whole
// buffer without a terminating zero, so the length is looked for within the buffer only.
std::string ReadCell(HWND list, int column, int row, int size) {
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = size;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), ToLParam(&item));
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

bool IsLeadByte(uint8_t byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

void SetItemText(HWND list, const std::string& text, int column, int row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMA, 0, ToLParam(&item));
}

}  // namespace

HWND CreateList(HWND parent, int x, int y, int width, int height, DWORD extendedListStyle,
                int controlId) {
    HWND list =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", kListStyle, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), nullptr, nullptr);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(extendedListStyle));
    return list;
}

void SetListColors(HWND list) {
    SendMessageA(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(kListBackground));
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(kListTextBackground));
}

void AddColumn(HWND list, int position, int width, const std::string& title) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<char*>(title.c_str());
    column.cchTextMax = kFirstReadSize;
    column.iSubItem = 0;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(position), ToLParam(&column));
}

int CALLBACK CompareRows(LPARAM itemData1, LPARAM itemData2, LPARAM sortKind) {
    const auto key = [](LPARAM itemData) -> std::string_view {
        if (itemData < 0 || static_cast<std::size_t>(itemData) >= sortState.keys.size()) {
            return {};
        }
        return sortState.keys[static_cast<std::size_t>(itemData)];
    };
    return CompareRowTexts(key(itemData1), key(itemData2), static_cast<int32_t>(sortKind),
                           &IsLeadByte);
}

void Win32EntryList::InsertRow(const std::string& text, int position) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = position;
    item.lParam = position;
    SendMessageA(list_, LVM_INSERTITEMA, 0, ToLParam(&item));
    SetItemText(list_, text, kColumnId, position);
}

void Win32EntryList::SetCellText(const std::string& text, int column, int row) {
    SetItemText(list_, text, column, row);
}

std::string Win32EntryList::GetCellText(int column, int row) const {
    // Read again with a larger buffer for as long as the text may have been cut.
    for (int size = kFirstReadSize;; size *= 2) {
        std::string text = ReadCell(list_, column, row, size);
        if (text.size() < static_cast<std::size_t>(size - 1) || size > (1 << 28)) {
            return text;
        }
    }
}

int Win32EntryList::GetRowCount() const {
    return static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
}

int Win32EntryList::GetSelectionMark() const {
    return static_cast<int>(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0));
}

void Win32EntryList::DeleteAllRows() {
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
}

void Win32EntryList::SetRedraw(bool on) {
    SendMessageA(list_, WM_SETREDRAW, on ? 1 : 0, 0);
    if (on) {
        InvalidateRect(list_, nullptr, FALSE);
    }
}

void Win32EntryList::AutoSizeColumns() {
    if (GetRowCount() == 0) {
        return;
    }
    const auto header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    const auto columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column) {
        SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    }
}

void Win32EntryList::SetColumnWidth(int column, int width) {
    SendMessageA(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                 MAKELPARAM(static_cast<WORD>(width), 0));
}

void Win32EntryList::SortByColumn(int column, bool numeric, bool ascending) {
    sortState = {list_, column, {}};
    const int count = GetRowCount();
    sortState.keys.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        sortState.keys.push_back(ReadCell(list_, column, row, kCompareBufferSize));
    }
    SortKind kind = SortKind::TextDescending;
    if (numeric) {
        kind = ascending ? SortKind::NumberAscending : SortKind::NumberDescending;
    } else if (ascending) {
        kind = SortKind::TextAscending;
    }
    SendMessageA(list_, LVM_SORTITEMS, static_cast<WPARAM>(kind),
                 reinterpret_cast<LPARAM>(&CompareRows));
    sortState.keys = {};
    // Item data must equal the position again before the next sort. The descriptor that sets
    // it also empties the first cell, so the ID is written back.
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string id = GetCellText(kColumnId, row);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<char*>("");
        item.lParam = row;
        SendMessageA(list_, LVM_SETITEMA, 0, ToLParam(&item));
        SetCellText(id, kColumnId, row);
    }
}

}  // namespace lexinor
