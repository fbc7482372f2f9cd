/*
 * Finds the running program's folder through Linux's /proc link, giving an empty string on
 * failure.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/exe_directory.h"
#include "platform/path.h"

namespace common {

std::string GetExeDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink truncates silently, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    return FolderOf(path);
}

}  // namespace common
