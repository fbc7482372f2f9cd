/*
 * Passes the editor's calls on to Win32, mostly through the public handles struct, whose members
 * start null and have to be filled in first. Title, text and enabled state are held by the
 * windows, not by the view.
 */
#include "editor/win32/main_window_view.h"

#include <shellapi.h>

#include <vector>

#include "editor/win32/dialogs.h"
#include "editor/win32/menus.h"
#include "resources/lexinor/resource_ids.h"

namespace lexinor {

void Win32MainWindowView::SetTitle(const std::string& title) {
    SetWindowTextA(handles.mainWindow, title.c_str());
}

void Win32MainWindowView::EnableApply(bool enabled) {
    EnableWindow(handles.applyButton, enabled ? TRUE : FALSE);
}

void Win32MainWindowView::SetEditText(const std::string& text) {
    SetWindowTextA(handles.editBox, text.c_str());
}

std::string Win32MainWindowView::GetEditText() const {
    const int length = GetWindowTextLengthA(handles.editBox);
    if (length <= 0) {
        return {};
    }
    // GetWindowTextA counts the terminating zero in its limit, so 5 characters need 6 places.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(handles.editBox, buffer.data(), length + 1);
    // The copied count sets the size, since the reported length may exceed the actual text.
    return std::string(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Win32MainWindowView::SetDocumentMenus(bool enabled) {
    // Unqualified, the name would find this member instead of the free function.
    lexinor::SetDocumentMenus(handles.mainMenu, enabled);
}

void Win32MainWindowView::ShowFindDialog() {
    ShowWindow(handles.findDialog, SW_SHOW);
}

void Win32MainWindowView::ShowAboutDialog() {
    // Modal: returns only once the dialog has closed.
    DialogBoxParamA(handles.instance, MAKEINTRESOURCEA(IDD_ABOUT), handles.mainWindow,
                    &AboutDialogProc, 0);
}

void Win32MainWindowView::OpenWebPage(const std::string& address) {
    ShellExecuteA(nullptr, "open", address.c_str(), "", "", SW_SHOWNORMAL);
}

void Win32MainWindowView::Destroy() {
    DestroyWindow(handles.mainWindow);
}

}  // namespace lexinor
