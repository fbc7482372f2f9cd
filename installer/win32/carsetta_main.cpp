// Carsetta's entry point: one installation (or, with /restore or /restore-stock, one undo)
// through the system's dialogs; exit code 0 when it was done or cancelled, 1 when it failed.
#include <windows.h>

#include <objbase.h>

#include <clocale>

#include "common/win32/file_dialogs.h"
#include "common/win32/messages.h"
#include "installer/win32/carsetta_run.h"
#include "installer/win32/folder_dialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    std::setlocale(LC_ALL, "");
    // The shell's folder dialog needs COM on this thread.
    const HRESULT com = CoInitialize(nullptr);
    carsetta::Win32FolderDialog folders;
    common::Win32FileDialogs dialogs;
    common::Win32Messages messages;
    int exitCode = carsetta::kCarsettaFailed;
    try {
        // The ANSI entry point's command line, without the program's name.
        const carsetta::CarsettaCommand command =
            carsetta::ParseCarsettaCommandLine(commandLine != nullptr ? commandLine : "");
        exitCode = carsetta::RunCarsetta(command, folders, dialogs, messages);
    } catch (...) {
        // Each step reports its own failures; whatever else is thrown must not end the
        // program with the runtime's abort message.
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return exitCode;
}
