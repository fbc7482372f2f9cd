/*
 * Scans back from the end to the last separator and keeps everything through it: "a/b" gives "a/",
 * "b" gives "".
 */
#include "platform/path.h"

namespace common {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

}  // namespace

std::string FolderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

}  // namespace common
