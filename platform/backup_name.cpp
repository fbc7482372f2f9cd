#include "platform/file_functions.h"

namespace common {

std::optional<std::string> BackupName(const std::string& path) {
    // The backup name lives in a buffer of 260 bytes with its terminator.
    constexpr std::size_t kMaxPath = 259;
    std::string name = path + ".bak";
    if (path.empty() || name.size() > kMaxPath) {
        return std::nullopt;
    }
    return name;
}

}  // namespace common
