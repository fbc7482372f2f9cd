#include "installer/win32/folder_dialog.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <array>
#include <cstring>

namespace carsetta {

std::string Win32FolderDialog::ChooseGameFolder(const std::string& prompt) {
    std::array<char, MAX_PATH> name{};
    BROWSEINFOA info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;  // the whole namespace from the desktop
    info.pszDisplayName = name.data();
    info.lpszTitle = prompt.c_str();
    info.ulFlags = 0;  // the classic tree: no edit field, no new-folder button
    info.lpfn = nullptr;
    info.lParam = 0;
    PIDLIST_ABSOLUTE items = SHBrowseForFolderA(&info);
    if (items == nullptr) {
        return {};
    }
    // A virtual folder (My Computer, the Control Panel) has no path; the data path would then be
    // relative to the current drive, so it counts as no choice.
    const bool hasPath = SHGetPathFromIDListA(items, name.data()) != FALSE;
    CoTaskMemFree(items);
    if (!hasPath) {
        return {};
    }
    return std::string(name.data(), strnlen(name.data(), name.size())) + '\\';
}

}  // namespace carsetta
