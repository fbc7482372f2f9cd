#pragma once
// The game folder choice on the shell's classic folder tree.

#include <string>

#include "installer/folder_dialog.h"

namespace carsetta {

class Win32FolderDialog : public FolderDialog {
  public:
    // The chosen folder with one backslash appended (also after a drive root's own), or the
    // empty text when cancelled or when the chosen item has no file-system path.
    [[nodiscard]] std::string ChooseGameFolder(const std::string& prompt) override;
};

}  // namespace carsetta
