// Lexinor's entry point: settings and texts, the main window, the message loop.
#include <windows.h>

#include <clocale>

#include "common/win32/file_dialogs.h"
#include "common/win32/messages.h"
#include "editor/win32/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // Case folding in Find and the text sort follow the user's locale.
    std::setlocale(LC_ALL, "");
    common::Win32FileDialogs dialogs;
    common::Win32Messages messages;
    lexinor::App app(dialogs, messages);
    lexinor::ConfigureTexts(app);
    lexinor::RegisterMainWindowClass(instance);
    bool created = false;
    try {
        created = lexinor::CreateMainWindow(app, instance, showCommand);
    } catch (...) {
        // No room to build the window: a failed start like any other.
    }
    if (!created) {
        messages.ShowMessage(lexinor::kCreateWindowFailedText);
        return 0;
    }
    // Neither accelerators nor the Find dialog's keyboard handling take part.
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
