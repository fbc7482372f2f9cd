// The system's private-profile functions.
#include <windows.h>
// <windows.h> maps this name to the win.ini function WriteProfileStringA.
#undef WriteProfileString

#include "platform/profile.h"

namespace common {

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& fallback, const std::string& path) {
    // Room for 255 characters and the closing null: a longer value comes back cut.
    char buffer[256] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, sizeof buffer,
                             path.c_str());
    return buffer;
}

// Both functions want a path with its folder: Windows looks for a bare file name in its own
// directory. A missing section or key is created.
bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& path) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) ==
           1;
}

}  // namespace common
