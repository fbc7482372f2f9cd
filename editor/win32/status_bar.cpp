/*
 * Creates the status bar, divides it and fills its parts. Create must come first, as it stores the
 * parent whose client width Resize measures.
 */
#include "editor/win32/status_bar.h"

#include <commctrl.h>

namespace lexinor {

std::array<int, 3> StatusPartEdges(int clientWidth) {
    // The last two parts stay 190 and 110 pixels wide and the first takes the rest: width 800
    // gives edges 500, 690 and 800.
    return {clientWidth - 300, clientWidth - 110, clientWidth};
}

void Win32StatusBar::Create(HWND parent) {
    parentWindow_ = parent;
    statusWindow_ = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, 0);
    Resize();
}

void Win32StatusBar::Resize() {
    // Lets a resize that arrives before Create pass without effect.
    if (statusWindow_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(parentWindow_, &client);
    std::array<int, 3> edges = StatusPartEdges(client.right);
    SendMessageA(statusWindow_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // The control ignores the rectangle and docks itself to the parent's bottom edge.
    MoveWindow(statusWindow_, 0, 0, 0, 0, TRUE);
}

void Win32StatusBar::SetText(const std::string& text, int part) {
    SendMessageA(statusWindow_, SB_SETTEXTA, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace lexinor
