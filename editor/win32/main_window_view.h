#pragma once
// The editor's calls on the main window, its edit box, Apply button, menu and dialogs.

#include <windows.h>

#include <string>

#include "editor/main_window_view.h"

namespace lexinor {

struct MainWindowHandles {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    HWND editBox = nullptr;
    HWND applyButton = nullptr;
    HWND findDialog = nullptr;
    HMENU mainMenu = nullptr;
};

class Win32MainWindowView : public MainWindowView {
public:
    void SetTitle(const std::string& title) override;
    void EnableApply(bool enabled) override;
    void SetEditText(const std::string& text) override;
    [[nodiscard]] std::string GetEditText() const override;
    void SetDocumentMenus(bool enabled) override;
    void ShowFindDialog() override;
    void ShowAboutDialog() override;
    void OpenWebPage(const std::string& address) override;
    void Destroy() override;

    MainWindowHandles handles;
};

}  // namespace lexinor
