#include <windows.h>

#include <string>

#include "platform/exe_directory.h"
#include "platform/path.h"

namespace common {

std::string GetExeDirectory() {
    char buffer[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path longer than the buffer comes back cut and, on older systems, unterminated.
    std::string path(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
    return FolderOf(path);
}

}  // namespace common
