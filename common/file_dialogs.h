#pragma once
// The system's open and save dialogs, as both programs ask for files. A cancelled or failed
// dialog gives the empty text, and every caller then stops without a message.

#include <cstdint>
#include <string>

namespace common {

// An opaque window handle (HWND on Windows); null for no owner.
using WindowHandle = void*;

// The dialog's one filter entry.
struct FileFilter {
    std::string description;  // "Language (*.bin)"
    std::string pattern;      // "*.bin"
};

// OPENFILENAMEA flags the callers pass.
inline constexpr uint32_t kOfnOverwritePrompt = 0x2;
inline constexpr uint32_t kOfnFileMustExist = 0x1000;
inline constexpr uint32_t kOfnExplorer = 0x80000;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    [[nodiscard]] virtual std::string ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                                                     const std::string& defaultExtension,
                                                     uint32_t flags,
                                                     const std::string& initialDirectory) = 0;
    [[nodiscard]] virtual std::string ChooseSaveFile(WindowHandle owner, const FileFilter& filter,
                                                     const std::string& defaultExtension,
                                                     uint32_t flags, bool confirmOverwrite) = 0;
};

}  // namespace common
