#pragma once
// The menu bar's texts and the document commands' states.

#include <windows.h>

#include <string>

#include "editor/ini_file.h"

namespace lexinor {

// Sets the text of the item with that command id.
void SetMenuItemText(HMENU menu, const std::string& text, UINT commandId);
// Every item and drop-down title but the Language drop-down gets its UI text.
void ApplyMenuTexts(HMENU menu, const IniFile& uiText);
// Enables or grays Find, Save to file, Load from file and Save.
void SetDocumentMenus(HMENU menu, bool enabled);

}  // namespace lexinor
