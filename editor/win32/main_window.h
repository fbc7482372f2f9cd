#pragma once
// Lexinor's main window: its class, its creation with all child controls, and the window
// procedure that hands every command and list notification to the dispatcher.

#include <windows.h>

#include <memory>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "editor/dispatcher.h"
#include "editor/editor.h"
#include "editor/ini_file.h"
#include "editor/win32/dialogs.h"
#include "editor/win32/entry_list_view.h"
#include "editor/win32/main_window_view.h"
#include "editor/win32/status_bar.h"

namespace lexinor {

inline constexpr const char* kMainWindowClass = "LEXINOR";
inline constexpr int kMainWindowWidth = 800;
inline constexpr int kMainWindowHeight = 600;
inline constexpr const char* kCreateWindowFailedText =
    "Lexinor could not create its main window and has to close.";

// Everything the running editor consists of. One instance, alive as long as the window; the
// dialogs and message boxes are seams so that tests can script them.
struct App {
    App(common::FileDialogs& fileDialogs, common::Messages& messageBoxes)
        : dialogs(fileDialogs), messages(messageBoxes) {}

    common::FileDialogs& dialogs;
    common::Messages& messages;
    IniFile settings;
    IniFile uiText;
    Win32EntryList list;
    Win32StatusBar status;
    Win32MainWindowView view;
    FindDialogSource findSource;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Dispatcher> dispatcher;
    RECT clientRect{};
};

// config.ini and lang.ini beside the executable, in the language config.ini names.
void ConfigureTexts(App& app);
void RegisterMainWindowClass(HINSTANCE instance);
// Builds and shows the main window and creates the hidden Find dialog; false when the window
// cannot be created.
[[nodiscard]] bool CreateMainWindow(App& app, HINSTANCE instance, int showCommand);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lexinor
