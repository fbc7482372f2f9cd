#pragma once
// The open and save dialogs on comdlg32.

#include <windows.h>

#include <commdlg.h>

#include <array>
#include <cstddef>
#include <string>

#include "common/file_dialogs.h"

namespace common {

// A chosen path has at most kFileNameBufferSize - 1 bytes.
inline constexpr std::size_t kFileNameBufferSize = 260;

// The memory a dialog descriptor points into; it must outlive the dialog.
struct FileDialogBuffers {
    std::string filter;  // description, zero, pattern, zero, zero
    std::array<char, kFileNameBufferSize> fileName{};
};

// The filter list of one entry: description \0 pattern \0 \0.
[[nodiscard]] std::string BuildFilterBuffer(const FileFilter& filter);

// Fills buffers and returns the descriptor pointing into them. initialDirectory is null for the
// save dialog; defaultExtension and initialDirectory must outlive the dialog as well.
[[nodiscard]] OPENFILENAMEA BuildFileDialogDescriptor(WindowHandle owner, const FileFilter& filter,
                                                      const std::string& defaultExtension,
                                                      uint32_t flags,
                                                      const std::string* initialDirectory,
                                                      FileDialogBuffers& buffers);

// Adds OFN_OVERWRITEPROMPT when asked to confirm overwriting.
[[nodiscard]] uint32_t SaveDialogFlags(uint32_t flags, bool confirmOverwrite);

class Win32FileDialogs : public FileDialogs {
  public:
    [[nodiscard]] std::string ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                                             const std::string& defaultExtension, uint32_t flags,
                                             const std::string& initialDirectory) override;
    [[nodiscard]] std::string ChooseSaveFile(WindowHandle owner, const FileFilter& filter,
                                             const std::string& defaultExtension, uint32_t flags,
                                             bool confirmOverwrite) override;
};

}  // namespace common
