#pragma once
// Message boxes. ShowMessage: no owner, empty caption, MB_OK | MB_ICONINFORMATION.

#include <string>

#include "common/file_dialogs.h"

namespace common {

class Messages {
public:
    virtual ~Messages() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // A Yes/No question with the information icon, owned by owner; true for Yes.
    [[nodiscard]] virtual bool AskYesNo(WindowHandle owner, const std::string& text) = 0;
};

}  // namespace common
