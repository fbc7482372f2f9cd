#pragma once
// Which file a name leads to: for an output that must never land on an input, and for files
// that must never be written through a link.

#include <string>

namespace common {

// True when both names lead to the one same file (links followed): the same device and
// inode, or on Windows the same volume serial number and file index. False when either
// cannot be found.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);

// True when the name itself is a link (a symlink; on Windows any reparse point, a junction as
// well), whether or not what it points to exists.
[[nodiscard]] bool IsLink(const std::string& path);

}  // namespace common
