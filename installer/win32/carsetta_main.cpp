// Carsetta's entry point: one installation through the system's dialogs, then exit code 0.
#include <windows.h>

#include <objbase.h>

#include <clocale>

#include "common/win32/file_dialogs.h"
#include "common/win32/messages.h"
#include "installer/installer.h"
#include "installer/win32/folder_dialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::setlocale(LC_ALL, "");
    // The shell's folder dialog needs COM on this thread.
    const HRESULT com = CoInitialize(nullptr);
    lexinor::Win32FolderDialog folders;
    common::Win32FileDialogs dialogs;
    common::Win32Messages messages;
    try {
        lexinor::RunInstaller(folders, dialogs, messages);
    } catch (...) {
        // Each step reports its own failures; whatever else is thrown must not end the
        // program with the runtime's abort message.
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return 0;
}
