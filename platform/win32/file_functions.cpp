// Win32 file functions: the same result codes as the POSIX ones.
#include <windows.h>

#include "platform/file_functions.h"

namespace common {
namespace {

// Other programs may read and write the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// Tests by really opening the file. OPEN_EXISTING neither creates nor empties it, so a missing
// file gives false and an existing one keeps its content.
bool CanOpenForWriting(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(h);
    return true;
}

bool RemoveFile(const std::string& path) {
    // Windows refuses to delete a read-only file, so the attribute is cleared first. A missing
    // file counts as removed, but a missing folder is a different error and gives false.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::string SystemErrorText(int systemError) {
    char* buffer = nullptr;
    // The system allocates the text, hence the LocalFree below. Inserts are ignored because no
    // arguments are supplied for placeholders such as %1.
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n != 0 && buffer ? std::string(buffer, n) : std::string();
    if (buffer) {
        LocalFree(buffer);
    }
    // System messages end in a line break. If no text is left, code 5 gives "error 5".
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(systemError) : text;
}

}  // namespace common
