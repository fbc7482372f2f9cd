/*
 * Shows message boxes through MessageBoxA; a question counts as Yes only for IDYES, so a box that
 * could not be shown means No.
 */
#include "common/win32/messages.h"

#include <windows.h>

namespace common {

static_assert(kShowMessageStyle == (MB_OK | MB_ICONINFORMATION));
static_assert(kAskYesNoStyle == (MB_YESNO | MB_ICONINFORMATION));

void Win32Messages::ShowMessage(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "", kShowMessageStyle);
}

bool Win32Messages::AskYesNo(WindowHandle owner, const std::string& text) {
    return MessageBoxA(static_cast<HWND>(owner), text.c_str(), "", kAskYesNoStyle) == IDYES;
}

}  // namespace common
