#pragma once
// Paths as the system spells them: 8-bit strings in its code page.

#include <string>

namespace common {

// The separator between a folder and a name in the system's paths.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder part of a path, with its trailing separator; empty for a bare name. On Windows
// '/' and a drive's ':' end a folder as well as '\\'.
[[nodiscard]] std::string FolderOf(const std::string& path);

}  // namespace common
