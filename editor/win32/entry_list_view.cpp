#include "editor/win32/entry_list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace lexinor {
namespace {

constexpr int kColumnTextBufferLength = 2048;

LPARAM ToLParam(const void* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

bool IsLeadByte(uint8_t byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

// What the control would keep of an 8-bit text: everything before its first zero byte.
std::string_view AsSetIntoControl(const std::string& text) {
    return std::string_view(text.c_str());
}

// The first at most maxChars characters of an 8-bit text in UTF-16, as the control would hold
// them. A character takes at most two bytes, so twice as many bytes hold them all.
std::wstring Wide(std::string_view text, std::size_t maxChars) {
    const std::size_t bytes = std::min(text.size(), 2 * maxChars);
    if (bytes == 0) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(bytes), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(bytes), wide.data(), length);
    }
    if (wide.size() > maxChars) {
        wide.resize(maxChars);
    }
    return wide;
}

// The text as the control holds it in UTF-16, cut to what fits a buffer of capacity characters
// with its terminating zero. Most texts fit at once; a longer one is converted whole and cut.
void CopyInto(std::string_view text, wchar_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    const auto room = static_cast<std::size_t>(capacity - 1);
    int written = 0;
    if (!text.empty() && text.size() <= room) {
        written = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buffer,
                                      static_cast<int>(room));
    } else if (!text.empty()) {
        const std::wstring wide = Wide(text, room);
        std::copy_n(wide.data(), wide.size(), buffer);
        written = static_cast<int>(wide.size());
    }
    buffer[written] = L'\0';
}

// The control's own typing search compares this many characters of a text at most.
constexpr std::size_t kSearchTextLength = MAX_PATH - 1;

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
    // As the control compares: over the shorter of the two, case folded.
    const std::size_t n = std::min(text.size(), prefix.size());
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), static_cast<int>(n),
                          prefix.data(), static_cast<int>(n)) == CSTR_EQUAL;
}

}  // namespace

HWND CreateList(HWND parent, int x, int y, int width, int height, DWORD extendedListStyle,
                int controlId) {
    HWND list = CreateWindowExA(
        WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", kListStyle | LVS_OWNERDATA, x, y, width, height, parent,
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
    column.cchTextMax = kColumnTextBufferLength;
    column.iSubItem = 0;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(position), ToLParam(&column));
}

namespace {

// The windows whose procedure a list has replaced: a handful at most, looked up in-process.
struct Hook {
    HWND window;
    WNDPROC previous;
    bool unicode;
    Win32EntryList* owner;
};
std::vector<Hook> hooks;

Hook* FindHook(HWND window) {
    for (Hook& hook : hooks) {
        if (hook.window == window) {
            return &hook;
        }
    }
    return nullptr;
}

void Unhook(HWND window, WNDPROC ours) {
    Hook* hook = FindHook(window);
    if (hook == nullptr) {
        return;
    }
    if (IsWindow(window)) {
        const auto current =
            reinterpret_cast<WNDPROC>(hook->unicode ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                    : GetWindowLongPtrA(window, GWLP_WNDPROC));
        // Someone who replaced the procedure after us still calls ours; leave it then.
        if (current != ours) {
            return;
        }
        const auto previous = reinterpret_cast<LONG_PTR>(hook->previous);
        if (hook->unicode) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, previous);
        } else {
            SetWindowLongPtrA(window, GWLP_WNDPROC, previous);
        }
    }
    hooks.erase(hooks.begin() + (hook - hooks.data()));
}

LRESULT CallPrevious(WNDPROC previous, bool unicode, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    return unicode ? CallWindowProcW(previous, window, message, wParam, lParam)
                   : CallWindowProcA(previous, window, message, wParam, lParam);
}

}  // namespace

Win32EntryList::~Win32EntryList() {
    Detach();
}

void Win32EntryList::Attach(HWND list) {
    Detach();
    list_ = list;
    parent_ = GetParent(list);
    for (HWND window : {parent_, list_}) {
        const bool unicode = IsWindowUnicode(window) != FALSE;
        const auto ours = reinterpret_cast<LONG_PTR>(&WindowProc);
        const LONG_PTR previous = unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, ours)
                                          : SetWindowLongPtrA(window, GWLP_WNDPROC, ours);
        hooks.push_back({window, reinterpret_cast<WNDPROC>(previous), unicode, this});
    }
    // The texts are asked for in UTF-16, so that they are cut where the control cuts its own.
    SendMessageA(list_, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(parent_), NF_REQUERY);
    SyncCount();
}

void Win32EntryList::Detach() {
    if (parent_ != nullptr) {
        Unhook(parent_, &WindowProc);
        Unhook(list_, &WindowProc);
    }
    parent_ = nullptr;
}

LRESULT CALLBACK Win32EntryList::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    Hook* found = FindHook(window);
    if (found == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const Hook hook = *found;
    if (message == WM_NCDESTROY) {
        const LRESULT result =
            CallPrevious(hook.previous, hook.unicode, window, message, wParam, lParam);
        if (Hook* gone = FindHook(window)) {
            hooks.erase(hooks.begin() + (gone - hooks.data()));
        }
        return result;
    }
    // No exception may cross the system's frames; a text that cannot be given out for want of
    // memory shows empty.
    try {
        return window == hook.owner->list_
                   ? hook.owner->OnListMessage(window, message, wParam, lParam, hook.previous,
                                               hook.unicode)
                   : hook.owner->OnParentMessage(window, message, wParam, lParam, hook.previous,
                                                 hook.unicode);
    } catch (...) {
        return 0;
    }
}

LRESULT Win32EntryList::OnParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        WNDPROC previous, bool unicode) {
    if (message == WM_NOTIFYFORMAT && reinterpret_cast<HWND>(wParam) == list_) {
        return NFR_UNICODE;
    }
    if (message == WM_NOTIFY && lParam != 0) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        LRESULT result = 0;
        if (header.hwndFrom == list_ && AnswerNotification(header, result)) {
            return result;
        }
    }
    return CallPrevious(previous, unicode, window, message, wParam, lParam);
}

// The control keeps no item data of its own; questions for it are answered from the rows.
LRESULT Win32EntryList::OnListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      WNDPROC previous, bool unicode) {
    const LRESULT result = CallPrevious(previous, unicode, window, message, wParam, lParam);
    if ((message == LVM_GETITEMA || message == LVM_GETITEMW) && result != 0 && lParam != 0) {
        // The A and W descriptors agree in everything but the text's type.
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if ((item->mask & LVIF_PARAM) != 0) {
            item->lParam = rows_.ItemData(item->iItem);
        }
    }
    return result;
}

bool Win32EntryList::AnswerNotification(const NMHDR& header, LRESULT& result) const {
    if (header.code == LVN_GETDISPINFOW) {
        const auto& info = reinterpret_cast<const NMLVDISPINFOW&>(header);
        if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
            CopyInto(rows_.Cell(info.item.iSubItem, info.item.iItem), info.item.pszText,
                     info.item.cchTextMax);
        }
        result = 0;
        return true;
    }
    if (header.code == LVN_ODFINDITEMW) {
        const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
        if ((find.lvfi.flags & (LVFI_PARTIAL | LVFI_STRING)) == 0 || find.lvfi.psz == nullptr) {
            result = -1;
            return true;
        }
        result = FindByPrefix(find.lvfi.psz, find.iStart);
        return true;
    }
    return false;
}

// The control's typing search: the first row from start on, then from the top, whose first
// cell begins with what was typed.
int Win32EntryList::FindByPrefix(const std::wstring& prefix, int start) const {
    const int count = rows_.Count();
    if (count == 0 || prefix.empty()) {
        return -1;
    }
    const int first = (start < 0 || start >= count) ? 0 : start;
    for (int k = 0; k < count; ++k) {
        const int row = (first + k) % count;
        const std::wstring text =
            Wide(rows_.Cell(kColumnId, row), std::min(prefix.size(), kSearchTextLength));
        if (StartsWithIgnoringCase(text, prefix)) {
            return row;
        }
    }
    return -1;
}

void Win32EntryList::SyncCount() {
    if (list_ == nullptr) {
        return;
    }
    if (SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0) != rows_.Count()) {
        SendMessageA(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows_.Count()), LVSICF_NOSCROLL);
    }
}

void Win32EntryList::InsertRow(const std::string& text, int position) {
    rows_.Insert(AsSetIntoControl(text), position);
    if (redrawOn_) {
        SyncCount();
    }
}

void Win32EntryList::SetCellText(const std::string& text, int column, int row) {
    if (!rows_.Has(column, row)) {
        return;
    }
    rows_.SetCell(column, row, AsSetIntoControl(text));
    if (redrawOn_) {
        SendMessageA(list_, LVM_REDRAWITEMS, static_cast<WPARAM>(row), row);
    }
}

// In one move through the rows, as labels and imports set a text for most rows: one by one,
// each would leave the row's old bytes behind.
void Win32EntryList::SetCellTexts(int column, std::span<const CellText> cells) {
    const bool anyZero = std::any_of(cells.begin(), cells.end(), [](const CellText& cell) {
        return cell.Text().find('\0') != std::string_view::npos;
    });
    if (anyZero) {
        std::vector<CellText> cut;
        cut.reserve(cells.size());
        for (const CellText& cell : cells) {
            const std::string_view text = cell.Text();
            cut.emplace_back(cell.row, text.substr(0, text.find('\0')));
        }
        rows_.SetCells(column, cut);
    } else {
        rows_.SetCells(column, cells);
    }
    if (redrawOn_) {
        for (const CellText& cell : cells) {
            if (rows_.Has(column, cell.row)) {
                SendMessageA(list_, LVM_REDRAWITEMS, static_cast<WPARAM>(cell.row), cell.row);
            }
        }
    }
}

std::string Win32EntryList::GetCellText(int column, int row) const {
    return std::string(rows_.Cell(column, row));
}

int Win32EntryList::GetRowCount() const {
    return rows_.Count();
}

int Win32EntryList::GetSelectionMark() const {
    return static_cast<int>(SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0));
}

void Win32EntryList::DeleteAllRows() {
    rows_.Clear();
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
}

void Win32EntryList::SetRedraw(bool on) {
    redrawOn_ = on;
    if (on) {
        SyncCount();
    }
    SendMessageA(list_, WM_SETREDRAW, on ? 1 : 0, 0);
    if (on) {
        InvalidateRect(list_, nullptr, FALSE);
    }
}

void Win32EntryList::AutoSizeColumns() {
    if (GetRowCount() == 0) {
        return;
    }
    SyncCount();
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

// The selection, the focus and the selection mark stay with their rows, as they do when the
// control sorts rows of its own.
void Win32EntryList::SortByColumn(int column, bool numeric, bool ascending) {
    SyncCount();
    const int mark = GetSelectionMark();
    const auto selected = static_cast<int>(
        SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const auto focused = static_cast<int>(
        SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    const std::vector<int> before = rows_.Sort(column, numeric, ascending, &IsLeadByte);
    std::vector<int> after(before.size(), -1);
    for (std::size_t now = 0; now < before.size(); ++now) {
        after[static_cast<std::size_t>(before[now])] = static_cast<int>(now);
    }
    const auto moved = [&](int row) {
        return row >= 0 && static_cast<std::size_t>(row) < after.size()
                   ? after[static_cast<std::size_t>(row)]
                   : -1;
    };
    const auto setState = [&](int row, UINT state, UINT mask) {
        LVITEMA item{};
        item.stateMask = mask;
        item.state = state;
        SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), ToLParam(&item));
    };
    if (selected >= 0 || focused >= 0) {
        setState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (moved(selected) >= 0) {
            setState(moved(selected), LVIS_SELECTED, LVIS_SELECTED);
        }
        if (moved(focused) >= 0) {
            setState(moved(focused), LVIS_FOCUSED, LVIS_FOCUSED);
        }
    }
    SendMessageA(list_, LVM_SETSELECTIONMARK, 0, moved(mark));
    InvalidateRect(list_, nullptr, FALSE);
}

}  // namespace lexinor
