#pragma once
// Message boxes on user32.

#include <string>

#include "common/messages.h"

namespace common {

// MessageBoxA styles of the two boxes.
inline constexpr unsigned kShowMessageStyle = 0x40;  // MB_OK | MB_ICONINFORMATION
inline constexpr unsigned kAskYesNoStyle = 0x44;     // MB_YESNO | MB_ICONINFORMATION

class Win32Messages : public Messages {
  public:
    // No owner, empty caption; the box's result is not used.
    void ShowMessage(const std::string& text) override;
    // Owned by owner, empty caption; true when the user chose Yes.
    [[nodiscard]] bool AskYesNo(WindowHandle owner, const std::string& text) override;
};

}  // namespace common
