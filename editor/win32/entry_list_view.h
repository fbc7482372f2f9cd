#pragma once
// The entry list over a SysListView32 control in report view. The rows live in an EntryRows
// table here and the control only shows them (a virtual list): the control asks for the text of
// what it draws or measures, and keeps the selection, the focus and the scrolling. Filling,
// emptying and destroying a list of any size then take no time in the control, which, under
// Wine, frees its own rows in a time that grows with the square of their number.

#include <windows.h>

#include <span>
#include <string>

#include "editor/entry_list.h"
#include "editor/entry_rows.h"

namespace lexinor {

inline constexpr DWORD kListStyle =
    0x5000000D;  // WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS
inline constexpr DWORD kListExtendedStyle = 0x21;  // LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT
inline constexpr COLORREF kListBackground = RGB(200, 200, 200);
inline constexpr COLORREF kListTextBackground = RGB(236, 240, 178);

// The list control, with kListStyle and LVS_OWNERDATA; Win32EntryList::Attach gives it rows.
[[nodiscard]] HWND CreateList(HWND parent, int x, int y, int width, int height,
                              DWORD extendedListStyle, int controlId);
void SetListColors(HWND list);
void AddColumn(HWND list, int position, int width, const std::string& title);

class Win32EntryList : public EntryList {
public:
    Win32EntryList() = default;
    Win32EntryList(const Win32EntryList&) = delete;
    Win32EntryList& operator=(const Win32EntryList&) = delete;
    ~Win32EntryList() override;

    // Takes over a list made by CreateList: answers its requests for texts (which it sends to
    // its parent) and its questions for item data.
    void Attach(HWND list);
    [[nodiscard]] HWND Handle() const { return list_; }

    void InsertRow(const std::string& text, int position) override;
    void SetCellText(const std::string& text, int column, int row) override;
    void SetCellTexts(int column, std::span<const CellText> cells) override;
    [[nodiscard]] std::string GetCellText(int column, int row) const override;
    [[nodiscard]] int GetRowCount() const override;
    [[nodiscard]] int GetSelectionMark() const override;
    void DeleteAllRows() override;
    void SetRedraw(bool on) override;
    void AutoSizeColumns() override;
    void SetColumnWidth(int column, int width) override;
    void SortByColumn(int column, bool numeric, bool ascending) override;

private:
    // Replaces the window procedure of the list and of its parent; a window subclass of the
    // common controls would cost a look-up of a window property per message, which under Wine
    // asks the server every time.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] LRESULT OnParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          WNDPROC previous, bool unicode);
    [[nodiscard]] LRESULT OnListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        WNDPROC previous, bool unicode);
    // Answers the list's notifications about its rows; false for every other notification.
    bool AnswerNotification(const NMHDR& header, LRESULT& result) const;
    [[nodiscard]] int FindByPrefix(const std::wstring& prefix, int start) const;
    // The control's row count follows the table once redrawing is on, or before it measures.
    void SyncCount();
    void Detach();

    EntryRows rows_;
    HWND list_ = nullptr;
    HWND parent_ = nullptr;
    bool redrawOn_ = true;
};

}  // namespace lexinor
