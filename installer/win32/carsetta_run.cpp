#include "installer/win32/carsetta_run.h"

#include <cstdint>
#include <vector>

#include "installer/installer.h"

namespace lexinor {
namespace {

using common::FileDialogs;
using common::FileFilter;
using common::Messages;
using common::WindowHandle;

std::vector<std::string> SplitArguments(std::string_view line) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

// Notes whether the user cancelled a dialog, which ends a run without a failure.
class CancelNotingFolderDialog : public FolderDialog {
public:
    explicit CancelNotingFolderDialog(FolderDialog& inner) : inner_(inner) {}
    std::string ChooseGameFolder(const std::string& prompt) override {
        std::string folder = inner_.ChooseGameFolder(prompt);
        cancelled = cancelled || folder.empty();
        return folder;
    }
    bool cancelled = false;

private:
    FolderDialog& inner_;
};

class CancelNotingFileDialogs : public FileDialogs {
public:
    explicit CancelNotingFileDialogs(FileDialogs& inner) : inner_(inner) {}
    std::string ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               const std::string& initialDirectory) override {
        std::string path =
            inner_.ChooseOpenFile(owner, filter, defaultExtension, flags, initialDirectory);
        cancelled = cancelled || path.empty();
        return path;
    }
    std::string ChooseSaveFile(WindowHandle owner, const FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               bool confirmOverwrite) override {
        std::string path =
            inner_.ChooseSaveFile(owner, filter, defaultExtension, flags, confirmOverwrite);
        cancelled = cancelled || path.empty();
        return path;
    }
    bool cancelled = false;

private:
    FileDialogs& inner_;
};

int Install(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    CancelNotingFolderDialog folder(folders);
    CancelNotingFileDialogs file(dialogs);
    if (InstallOneCar(folder, file, messages) || folder.cancelled || file.cancelled) {
        return kCarsettaDone;
    }
    return kCarsettaFailed;
}

}  // namespace

CarsettaCommand ParseCarsettaCommandLine(std::string_view arguments) {
    const std::vector<std::string> split = SplitArguments(arguments);
    CarsettaCommand command;
    if (!split.empty()) {
        command.task = CarsettaTask::Unknown;
        command.unknown = split[0];
    }
    return command;
}

int RunCarsetta(const CarsettaCommand& command, FolderDialog& folders, FileDialogs& dialogs,
                Messages& messages) {
    switch (command.task) {
        case CarsettaTask::Install:
            return Install(folders, dialogs, messages);
        case CarsettaTask::Unknown:
            messages.ShowMessage("ERROR: Unknown option: " + command.unknown +
                                 "\r\nStart Carsetta.exe without an option to install a car.");
            return kCarsettaFailed;
    }
    return kCarsettaFailed;
}

}  // namespace lexinor
