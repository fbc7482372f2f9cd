#pragma once
// The main window as state: what a user would see of its title, Apply button, edit box,
// document menus and the dialogs and pages it opened.

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/main_window_view.h"

namespace lexinor {

class RecordingWindow : public MainWindowView {
public:
    void SetTitle(const std::string& title) override { title_ = title; }
    void EnableApply(bool enabled) override { applyEnabled_ = enabled; }
    void SetEditText(const std::string& text) override { editText_ = text; }
    [[nodiscard]] std::string GetEditText() const override { return editText_; }
    void SetDocumentMenus(bool enabled) override {
        documentMenusEnabled_ = enabled;
        ++documentMenusCalls_;
    }
    void ShowFindDialog() override { ++findShown_; }
    void ShowAboutDialog() override { ++aboutShown_; }
    void OpenWebPage(const std::string& address) override { webPages_.push_back(address); }
    void Destroy() override { destroyed_ = true; }

    // What the user types into the edit box.
    void TypeEditText(const std::string& text) { editText_ = text; }

    [[nodiscard]] const std::string& Title() const { return title_; }
    [[nodiscard]] bool ApplyEnabled() const { return applyEnabled_; }
    [[nodiscard]] const std::string& EditText() const { return editText_; }
    [[nodiscard]] bool DocumentMenusEnabled() const { return documentMenusEnabled_; }
    [[nodiscard]] int DocumentMenusCalls() const { return documentMenusCalls_; }
    [[nodiscard]] int FindShown() const { return findShown_; }
    [[nodiscard]] int AboutShown() const { return aboutShown_; }
    [[nodiscard]] const std::vector<std::string>& WebPages() const { return webPages_; }
    [[nodiscard]] bool Destroyed() const { return destroyed_; }

private:
    // The window is created with the plain title, Apply enabled until the controls are built,
    // and the document commands enabled until the first SetDocumentMenus.
    std::string title_ = kTitle;
    bool applyEnabled_ = true;
    std::string editText_;
    bool documentMenusEnabled_ = true;
    int documentMenusCalls_ = 0;
    int findShown_ = 0;
    int aboutShown_ = 0;
    std::vector<std::string> webPages_;
    bool destroyed_ = false;
};

}  // namespace lexinor
