#pragma once
// What the main window does with its commands and list notifications, apart from the window
// system: the window procedure hands each one to this object, and tests drive it with ids.

#include <string>

#include "editor/commands.h"
#include "editor/editor.h"

namespace lexinor {

// The editor's web page, opened by Update. config.ini may name another one (key UpdateUrl).
inline constexpr const char* kUpdateUrl = "https://lexinor.example.org/update";

class Dispatcher {
public:
    explicit Dispatcher(Editor& editor) : editor_(editor) {}

    // WM_COMMAND: false for an id that is not the program's (the window procedure then calls
    // DefWindowProc).
    [[nodiscard]] bool OnCommand(int id);
    // WM_CLOSE (and Exit): asks about unsaved changes, then destroys the window unless a
    // save the user asked for failed.
    void OnClose();
    // LVN_ITEMACTIVATE: shows the row of the selection mark in the edit panel.
    void OnItemActivate();
    // LVN_COLUMNCLICK: column 0 sorts as numbers, the others as text; every click flips the
    // direction, the first one sorting descending.
    void OnColumnClick(int column);

    [[nodiscard]] bool SortAscending() const { return sortAscending_; }

private:
    void SetLanguage(const char* code, const char* name);
    [[nodiscard]] std::string UpdateAddress() const;

    Editor& editor_;
    bool sortAscending_ = false;
};

}  // namespace lexinor
