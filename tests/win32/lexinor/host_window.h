/*
 * Gives tests a hidden parent window for controls, and helpers that read the state of real Win32
 * windows back as plain values. HostWindow registers its class and creates the window on
 * construction, then destroys it and drains the queue at the end of its scope. The other functions
 * keep no state and work on the handles passed in. Posted messages wait in the thread's queue
 * until PumpMessages runs.
 */
#pragma once
// A plain top-level window to put single controls into, and small Win32 helpers for the tests.

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace lexinor::test {

inline LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

// Resizes window so that its client area is width x height.
inline void SetClientSize(HWND window, int width, int height) {
    // Growing the outer size by the client area's shortfall can rewrap a menu bar, which changes
    // the client height again, so the result is measured anew, with at most three corrections.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT client{};
        RECT outer{};
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        const int dw = width - client.right;
        const int dh = height - client.bottom;
        if (dw == 0 && dh == 0) {
            return;
        }
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOMOVE | SWP_NOZORDER);
    }
}

// A child's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // The count of 2 maps the RECT as its two corner points.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The text of one part of a status bar.
inline std::string StatusText(HWND status, int part) {
    const auto length =
        LOWORD(SendMessageA(status, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0));
    // One extra byte takes the terminating null, which the resize below cuts off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(status, SB_GETTEXTA, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

inline std::string MenuText(HMENU menu, UINT item, UINT flags) {
    char text[256] = {};
    GetMenuStringA(menu, item, text, sizeof(text), flags);
    return text;
}

inline void PumpMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is taken off the queue and dropped, so draining goes on to the last message.
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

inline std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

class HostWindow {
public:
    HostWindow() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = HostWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LexinorTestHost";
        // With a second HostWindow this registration fails, but the class from the first one still
        // serves CreateWindowExA.
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "LexinorTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~HostWindow() {
        DestroyWindow(window_);
        PumpMessages();
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

}  // namespace lexinor::test
