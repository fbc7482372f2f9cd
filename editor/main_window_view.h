#pragma once
// The few calls the editor's logic makes on the main window and its controls.

#include <string>

namespace lexinor {

class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void EnableApply(bool enabled) = 0;
    virtual void SetEditText(const std::string& text) = 0;
    // The edit box's whole text.
    [[nodiscard]] virtual std::string GetEditText() const = 0;
    // Enables or grays Save, Save to file, Load from file and Find.
    virtual void SetDocumentMenus(bool enabled) = 0;
    virtual void ShowFindDialog() = 0;
    virtual void ShowAboutDialog() = 0;
    virtual void OpenWebPage(const std::string& address) = 0;
    // Destroys the main window, which ends the program.
    virtual void Destroy() = 0;
};

}  // namespace lexinor
