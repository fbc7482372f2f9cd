#pragma once
// The three-part status bar along the main window's bottom edge.

#include <windows.h>

#include <array>
#include <string>

#include "editor/status_bar.h"

namespace lexinor {

// The right edges of the three parts for a client width.
[[nodiscard]] std::array<int, 3> StatusPartEdges(int clientWidth);

class Win32StatusBar : public StatusBar {
public:
    void Create(HWND parent);
    // Lays the parts out for the parent's current client width.
    void Resize();
    void SetText(const std::string& text, int part) override;

    [[nodiscard]] HWND Handle() const { return statusWindow_; }

private:
    HWND parentWindow_ = nullptr;
    HWND statusWindow_ = nullptr;
};

}  // namespace lexinor
