#pragma once
// The folder choice of the installer (SHBrowseForFolderA on Windows).

#include <string>

namespace carsetta {

class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // The chosen folder with one backslash appended, or the empty text when cancelled.
    [[nodiscard]] virtual std::string ChooseGameFolder(const std::string& prompt) = 0;
};

}  // namespace carsetta
