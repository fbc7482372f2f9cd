#pragma once
// Carsetta's whole run: choose the game folder, expand GLOBAL\GlobalB.lzc in place, choose a
// .u1car file, write its record into its slot and report the outcome in one message.

#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "installer/folder_dialog.h"

namespace lexinor {

inline constexpr const char* kGameFolderPrompt = "Select location of Tarvo: Underground";

// The data file inside a game folder that ends with a separator.
[[nodiscard]] std::string DataPathOf(const std::string& gameFolder);

// Lower-case hexadecimal with the prefix 0x; 0 is the single digit 0.
[[nodiscard]] std::string FormatCode(int value);

void RunInstaller(FolderDialog& folders, FileDialogs& dialogs, Messages& messages);

// The same run; true when the new record was written (for callers with an exit code).
[[nodiscard]] bool InstallOneCar(FolderDialog& folders, FileDialogs& dialogs, Messages& messages);

}  // namespace lexinor
