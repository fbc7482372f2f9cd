// The system's private-profile functions and the executable's folder.
#include <windows.h>
// <windows.h> maps this name to the win.ini function WriteProfileStringA.
#undef WriteProfileString

#include "editor/ini_file.h"

namespace lexinor {

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& fallback, const std::string& path) {
    char buffer[256] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, sizeof buffer,
                             path.c_str());
    return buffer;
}

bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& path) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) ==
           1;
}

std::string GetExeDirectory() {
    char buffer[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path longer than the buffer comes back cut and, on older systems, unterminated.
    std::string path(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace lexinor
