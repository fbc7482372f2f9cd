#pragma once
// The About dialog and the modeless Find dialog.

#include <windows.h>

#include "editor/entry_list.h"
#include "editor/ini_file.h"

namespace lexinor {

// The query box is read into this many bytes: a query has at most 27 characters.
inline constexpr int kFindQueryBufferSize = 28;

// What the Find dialog searches and where its texts come from; handed to CreateDialogParamA
// and alive as long as the dialog.
struct FindDialogSource {
    const EntryList* list = nullptr;
    const IniFile* uiText = nullptr;
};

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Returns FALSE for every message, so the dialog manager's own handling always follows.
INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace lexinor
