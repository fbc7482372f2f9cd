#pragma once
// Drives a modal dialog that the test's own thread is running: a second thread waits for the
// dialog to appear among the test thread's windows and acts on it, so the test never blocks.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace lexinor::test {

inline BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (IsWindowVisible(window) && std::string(className) == "#32770") {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    }
    return TRUE;
}

// The visible top-level dialogs (#32770) of a thread.
inline std::vector<HWND> ThreadDialogs(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// The text of a message box.
inline std::string MessageText(HWND box) {
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

// Waits up to timeout for a dialog of thread whose title is title (any title for null) and that
// is not skip.
inline HWND WaitForDialog(DWORD thread, const char* title, HWND skip = nullptr,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        for (HWND dialog : ThreadDialogs(thread)) {
            if (dialog != skip && (title == nullptr || WindowText(dialog) == title)) {
                return dialog;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

// Presses a dialog's button as a click would.
inline void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Closes whatever dialogs the action left open, so that a failing test fails instead of hanging.
// A dialog that is closing may still be listed for a moment.
inline void CloseLeftovers(DWORD thread) {
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ThreadDialogs(thread).empty() && std::chrono::steady_clock::now() < settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        bool open = false;
        for (HWND dialog : ThreadDialogs(thread)) {
            const std::string title = WindowText(dialog);
            // Gone meanwhile: it was closing, not left open.
            if (!IsWindow(dialog) || !IsWindowVisible(dialog)) {
                continue;
            }
            open = true;
            ADD_FAILURE() << "a dialog was left open: \"" << title << "\"";
            PressButton(dialog, IDCANCEL);
            PressButton(dialog, IDNO);
        }
        if (!open) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// Runs action on its own thread against the calling thread's dialogs, then closes what it left
// open; joins at the end of scope.
class DialogDriver {
  public:
    explicit DialogDriver(std::function<void(DWORD thread)> action)
        : thread_([action = std::move(action), id = GetCurrentThreadId()] {
              action(id);
              CloseLeftovers(id);
          }) {}
    ~DialogDriver() { thread_.join(); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

  private:
    std::thread thread_;
};

}  // namespace lexinor::test
