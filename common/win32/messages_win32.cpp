/*
 * Shows message boxes through MessageBoxA with an empty caption; AskYesNo gives true only for
 * IDYES, so a failed call also means No.
 */
#include "common/win32/messages_win32.h"

#include <windows.h>

namespace lexinor {

static_assert(kShowMessageStyle == (MB_OK | MB_ICONINFORMATION));
static_assert(kAskYesNoStyle == (MB_YESNO | MB_ICONINFORMATION));

void Win32Messages::ShowMessage(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "", kShowMessageStyle);
}

bool Win32Messages::AskYesNo(WindowHandle owner, const std::string& text) {
    return MessageBoxA(static_cast<HWND>(owner), text.c_str(), "", kAskYesNoStyle) == IDYES;
}

}  // namespace lexinor
