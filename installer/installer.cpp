#include "installer/installer.h"

#include <cstdio>
#include <fstream>

#include "core/file_functions.h"
#include "installer/car_config.h"
#include "installer/expand_file.h"

namespace lexinor {

std::string DataPathOf(const std::string& gameFolder) {
    return gameFolder + "GLOBAL" + kPathSeparator + "GlobalB.lzc";
}

std::string FormatCode(int value) {
    if (value == 0) {
        return "0";
    }
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

void RunInstaller(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    (void)InstallOneCar(folders, dialogs, messages);
}

bool InstallOneCar(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    const std::string folder = folders.ChooseGameFolder(kGameFolderPrompt);
    if (folder.empty()) {
        return false;
    }
    const std::string dataPath = DataPathOf(folder);
    // Kept only to be shown when the installation fails.
    const ExpandFileResult expansion = ExpandArchiveFile(dataPath);

    std::fstream data(dataPath, std::ios::in | std::ios::out | std::ios::binary);
    if (!data.is_open()) {
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }
    CarRecord record;
    const uint32_t offset = ReadCarConfig(dialogs, messages, record);
    if (offset == 0) {
        return false;
    }
    InstallResult installed = InstallCarRecord(data, offset, record);
    data.close();
    if (installed == InstallResult::Installed && data.fail()) {
        installed = InstallResult::WriteFailed;
    }
    switch (installed) {
        case InstallResult::NotSameCar:
            messages.ShowMessage("ERROR: Mod installation failed, error code: " +
                                 FormatCode(static_cast<int>(expansion)));
            return false;
        case InstallResult::WriteFailed:
            messages.ShowMessage("ERROR: Failed to write file: " + dataPath);
            return false;
        case InstallResult::Installed:
            break;
    }
    messages.ShowMessage("Car: " + record.Text(kCarNameText) + " (" + record.Text(kCarCodeText) +
                         ")" + "\r\nMod has been installed successfully.");
    return true;
}

}  // namespace lexinor
