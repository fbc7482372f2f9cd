// GetOpenFileNameA and GetSaveFileNameA with a descriptor of one filter and a 260-byte name.
#include "common/win32/file_dialogs.h"

#include <cstring>

namespace common {
namespace {

// The structure has 88 bytes only where pointers and handles take four, so this also ties the code
// to a 32-bit build.
static_assert(sizeof(OPENFILENAMEA) == 88, "the dialogs expect the full-size descriptor");
// The flags reach the descriptor unchanged, so the constants callers use have to equal the ones in
// commdlg.h.
static_assert(OFN_OVERWRITEPROMPT == kOfnOverwritePrompt &&
              OFN_FILEMUSTEXIST == kOfnFileMustExist && OFN_EXPLORER == kOfnExplorer);

// The buffer's text up to its first zero; the buffer need not hold one.
std::string ChosenPath(const FileDialogBuffers& buffers) {
    return std::string(buffers.fileName.data(),
                       strnlen(buffers.fileName.data(), buffers.fileName.size()));
}

}  // namespace

// The zeros are pushed one by one because appending a C string would stop at its first zero.
// "Language (*.bin)" with "*.bin" gives 16 + 1 + 5 + 2 = 24 bytes.
std::string BuildFilterBuffer(const FileFilter& filter) {
    std::string buffer = filter.description;
    buffer.push_back('\0');
    buffer += filter.pattern;
    buffer.push_back('\0');
    buffer.push_back('\0');
    return buffer;
}

// The bit is only added: without confirmOverwrite, a prompt flag already in flags stays. 0x80000
// with confirmation becomes 0x80002.
uint32_t SaveDialogFlags(uint32_t flags, bool confirmOverwrite) {
    return confirmOverwrite ? (flags | kOfnOverwritePrompt) : flags;
}

OPENFILENAMEA BuildFileDialogDescriptor(WindowHandle owner, const FileFilter& filter,
                                        const std::string& defaultExtension, uint32_t flags,
                                        const std::string* initialDirectory,
                                        FileDialogBuffers& buffers) {
    buffers.filter = BuildFilterBuffer(filter);
    // The dialog takes the buffer's contents as the name to start with, so it has to begin with a
    // zero.
    buffers.fileName.fill('\0');
    OPENFILENAMEA descriptor{};
    descriptor.lStructSize = sizeof(OPENFILENAMEA);
    descriptor.hwndOwner = static_cast<HWND>(owner);
    // Taken after the filter is built; assigning buffers.filter later could move the bytes and
    // leave this pointer dangling.
    descriptor.lpstrFilter = buffers.filter.c_str();
    descriptor.lpstrFile = buffers.fileName.data();
    descriptor.nMaxFile = static_cast<DWORD>(buffers.fileName.size());
    // Null and an empty text differ here: the open dialog passes a pointer even for an empty
    // directory.
    descriptor.lpstrInitialDir = initialDirectory ? initialDirectory->c_str() : nullptr;
    descriptor.Flags = flags;
    // No default extension: the dialog appends none.
    descriptor.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    return descriptor;
}

std::string Win32FileDialogs::ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                                             const std::string& defaultExtension, uint32_t flags,
                                             const std::string& initialDirectory) {
    FileDialogBuffers buffers;
    OPENFILENAMEA descriptor = BuildFileDialogDescriptor(owner, filter, defaultExtension, flags,
                                                         &initialDirectory, buffers);
    // Zero means cancelled or failed alike; the buffer is read only after success.
    return GetOpenFileNameA(&descriptor) ? ChosenPath(buffers) : std::string();
}

std::string Win32FileDialogs::ChooseSaveFile(WindowHandle owner, const FileFilter& filter,
                                             const std::string& defaultExtension, uint32_t flags,
                                             bool confirmOverwrite) {
    FileDialogBuffers buffers;
    OPENFILENAMEA descriptor =
        BuildFileDialogDescriptor(owner, filter, defaultExtension,
                                  SaveDialogFlags(flags, confirmOverwrite), nullptr, buffers);
    return GetSaveFileNameA(&descriptor) ? ChosenPath(buffers) : std::string();
}

}  // namespace common
