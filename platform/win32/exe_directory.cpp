#include <windows.h>

#include <string>

#include "platform/exe_directory.h"

namespace common {

std::string GetExeDirectory() {
    char buffer[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path longer than the buffer comes back cut and, on older systems, unterminated.
    std::string path(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace common
