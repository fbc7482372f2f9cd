#pragma once
// What Carsetta.exe does for its command line: without an option one installation, with
// /restore the undo of the last installation of every slot the undo journal names, with
// /restore-stock the stock records back; and the exit code that scripts starting it read.

#include <string>
#include <string_view>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "installer/folder_dialog.h"

namespace carsetta {

enum class CarsettaTask { Install, Restore, RestoreStock, Unknown };

struct CarsettaCommand {
    CarsettaTask task = CarsettaTask::Install;
    std::string unknown;  // with Unknown: the first argument that is not one option alone
};

// The command line after the program's name: arguments between blanks, double quotes around
// blanks. Options are matched in any letter case, as Windows programs do.
[[nodiscard]] CarsettaCommand ParseCarsettaCommandLine(std::string_view arguments);

inline constexpr int kCarsettaDone = 0;  // done, or a dialog cancelled
inline constexpr int kCarsettaFailed = 1;

// Runs the command through the dialogs and shows its one message; returns the exit code.
[[nodiscard]] int RunCarsetta(const CarsettaCommand& command, FolderDialog& folders,
                              common::FileDialogs& dialogs, common::Messages& messages);

}  // namespace carsetta
